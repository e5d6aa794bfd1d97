// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/windows/platform.h"
#include "runtime/condition_errors.h"

namespace brindlex::platform::windows {
namespace {

// Each Win32 error as the program reports it: its condition, and the error
// number it gives when it stops a read of a disk file, a read of a device and
// an open for writing.
TEST(WindowsErrorTest, Win32ErrorsAndTheCriticalErrorMap) {
  // The rows hold only errors whose condition is the same for every call, so one condition column
  // is enough. ERROR_NOT_READY must give kNotReady four times, then error 71 for the disk read, 24
  // for the device read and 71 for the open.
  struct Case {
    DWORD error;
    Condition condition;
    int disk_read;
    int device_read;
    int open_for_writing;
  } const cases[] = {
      {ERROR_SHARING_VIOLATION, Condition::kLockConflict, 70, 57, 70},
      {ERROR_LOCK_VIOLATION, Condition::kLockConflict, 70, 57, 70},
      {ERROR_WRITE_PROTECT, Condition::kWriteProtected, 75, 57, 70},
      {ERROR_NOT_READY, Condition::kNotReady, 71, 24, 71},
      {ERROR_NOT_DOS_DISK, Condition::kUnknownMedia, 72, 57, 72},
      {ERROR_SECTOR_NOT_FOUND, Condition::kUnknownMedia, 72, 57, 72},
      {ERROR_WRONG_DISK, Condition::kUnknownMedia, 72, 57, 72},
      {ERROR_OUT_OF_PAPER, Condition::kOutOfPaper, 27, 27, 27},
      {ERROR_WRITE_FAULT, Condition::kWriteFault, 25, 25, 25},
      {ERROR_CRC, Condition::kDeviceFailure, 57, 57, 57},
      {ERROR_SEEK, Condition::kDeviceFailure, 57, 57, 57},
      {ERROR_READ_FAULT, Condition::kDeviceFailure, 57, 57, 57},
      {ERROR_GEN_FAILURE, Condition::kDeviceFailure, 57, 57, 57},
  };
  for (const Case& c : cases) {
    // All four calls are needed even for equal answers: ConditionOf finds the sharing and lock
    // errors in one switch for reads and writes and in another for opens and creates.
    for (const FailedCall call :
         {FailedCall::kOpen, FailedCall::kCreate, FailedCall::kRead, FailedCall::kWrite}) {
      // Compares names, so that a failure prints readable conditions; the streamed code tells
      // which row failed.
      EXPECT_EQ(ConditionName(ConditionOf(c.error, call)), ConditionName(c.condition)) << c.error;
    }
    // Starts from the row's expected condition, not from ConditionOf's result, so a wrong
    // translation fails above without upsetting the checks of RefusalError. The last argument is
    // false for a disk file and true for a device.
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kRead, c.condition, false)), c.disk_read)
        << c.error;
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kRead, c.condition, true)), c.device_read)
        << c.error;
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kOpenForWriting, c.condition, false)),
              c.open_for_writing)
        << c.error;
  }
}

// Each row pairs a code with one call, so a code can appear twice with different answers:
// ERROR_DISK_FULL is kDirectoryFull from a create and kDiskFull from a write. ERROR_ACCESS_DENIED
// on a read shows that a transfer never reports kAccessDenied. ERROR_FILE_EXISTS and
// ERROR_BROKEN_PIPE have no case in ConditionOf and so come out as kIoError.
TEST(WindowsErrorTest, OpensCreatesAndTransfersTellTheirOwnConditions) {
  struct Case {
    DWORD error;
    FailedCall call;
    Condition condition;
  } const cases[] = {
      {ERROR_FILE_NOT_FOUND, FailedCall::kOpen, Condition::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, FailedCall::kOpen, Condition::kPathNotFound},
      {ERROR_INVALID_NAME, FailedCall::kOpen, Condition::kPathNotFound},
      {ERROR_DIRECTORY, FailedCall::kOpen, Condition::kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, FailedCall::kOpen, Condition::kTooManyFiles},
      {ERROR_ACCESS_DENIED, FailedCall::kOpen, Condition::kAccessDenied},
      {ERROR_FILE_EXISTS, FailedCall::kCreate, Condition::kIoError},
      {ERROR_DISK_FULL, FailedCall::kCreate, Condition::kDirectoryFull},
      {ERROR_DISK_FULL, FailedCall::kWrite, Condition::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, FailedCall::kWrite, Condition::kDiskFull},
      {ERROR_ACCESS_DENIED, FailedCall::kRead, Condition::kIoError},
      {ERROR_BROKEN_PIPE, FailedCall::kWrite, Condition::kIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConditionName(ConditionOf(c.error, c.call)), ConditionName(c.condition)) << c.error;
  }
}

// Every Win32 code that ConditionOf names, and one it does not, as the
// condition of a failed open, create, read and write.
TEST(WindowsErrorTest, EveryMappedCodeForEachCall) {
  // Short names for conditions that recur in the table; the others are written out in their rows.
  constexpr Condition kIo = Condition::kIoError;
  constexpr Condition kLock = Condition::kLockConflict;
  constexpr Condition kPath = Condition::kPathNotFound;
  constexpr Condition kMedia = Condition::kUnknownMedia;
  constexpr Condition kFailure = Condition::kDeviceFailure;
  constexpr Condition kGone = Condition::kDeviceUnavailable;
  struct Case {
    DWORD error;
    // The columns for one code, followed through: ERROR_FILE_NOT_FOUND is kFileNotFound for an
    // open, kPathNotFound for a create, and kIoError for a read or write, which return before the
    // switch that names it.
    Condition open, create, read, write;
  } const cases[] = {
      {ERROR_FILE_NOT_FOUND, Condition::kFileNotFound, kPath, kIo, kIo},
      {ERROR_PATH_NOT_FOUND, kPath, kPath, kIo, kIo},
      {ERROR_TOO_MANY_OPEN_FILES, Condition::kTooManyFiles, Condition::kTooManyFiles, kIo, kIo},
      {ERROR_ACCESS_DENIED, Condition::kAccessDenied, Condition::kAccessDenied, kIo, kIo},
      {ERROR_INVALID_DRIVE, kGone, kGone, kIo, kIo},
      {ERROR_WRITE_PROTECT, Condition::kWriteProtected, Condition::kWriteProtected,
       Condition::kWriteProtected, Condition::kWriteProtected},
      {ERROR_BAD_UNIT, kGone, kGone, kGone, kGone},
      {ERROR_NOT_READY, Condition::kNotReady, Condition::kNotReady, Condition::kNotReady,
       Condition::kNotReady},
      {ERROR_CRC, kFailure, kFailure, kFailure, kFailure},
      {ERROR_SEEK, kFailure, kFailure, kFailure, kFailure},
      {ERROR_NOT_DOS_DISK, kMedia, kMedia, kMedia, kMedia},
      {ERROR_SECTOR_NOT_FOUND, kMedia, kMedia, kMedia, kMedia},
      {ERROR_OUT_OF_PAPER, Condition::kOutOfPaper, Condition::kOutOfPaper, Condition::kOutOfPaper,
       Condition::kOutOfPaper},
      {ERROR_WRITE_FAULT, Condition::kWriteFault, Condition::kWriteFault, Condition::kWriteFault,
       Condition::kWriteFault},
      {ERROR_READ_FAULT, kFailure, kFailure, kFailure, kFailure},
      {ERROR_GEN_FAILURE, kFailure, kFailure, kFailure, kFailure},
      {ERROR_SHARING_VIOLATION, kLock, kLock, kLock, kLock},
      {ERROR_LOCK_VIOLATION, kLock, kLock, kLock, kLock},
      {ERROR_WRONG_DISK, kMedia, kMedia, kMedia, kMedia},
      {ERROR_HANDLE_DISK_FULL, kIo, Condition::kDirectoryFull, kIo, Condition::kDiskFull},
      {ERROR_DISK_FULL, kIo, Condition::kDirectoryFull, kIo, Condition::kDiskFull},
      {ERROR_INVALID_NAME, kPath, kPath, kIo, kIo},
      {ERROR_BAD_PATHNAME, kPath, kPath, kIo, kIo},
      {ERROR_DIRECTORY, kPath, kPath, kIo, kIo},
      {ERROR_INVALID_HANDLE, kIo, kIo, kIo, kIo},
  };
  // A new case in ConditionOf needs a row above to stay covered. ERROR_INVALID_HANDLE is the one
  // code without a case, and checks that the defaults give kIoError for each call.
  for (const Case& c : cases) {
    EXPECT_EQ(ConditionName(ConditionOf(c.error, FailedCall::kOpen)), ConditionName(c.open))
        << c.error;
    EXPECT_EQ(ConditionName(ConditionOf(c.error, FailedCall::kCreate)), ConditionName(c.create))
        << c.error;
    EXPECT_EQ(ConditionName(ConditionOf(c.error, FailedCall::kRead)), ConditionName(c.read))
        << c.error;
    // Read and write differ only in the two rows for a full disk: kIoError against kDiskFull.
    EXPECT_EQ(ConditionName(ConditionOf(c.error, FailedCall::kWrite)), ConditionName(c.write))
        << c.error;
  }
}

}  // namespace
}  // namespace brindlex::platform::windows
