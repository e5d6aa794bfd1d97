// SPDX-License-Identifier: MIT
// The translation of Win32 error codes.
#include "platform/windows/platform.h"

namespace brindlex::platform::windows {

// Turns a Win32 error into a condition, taking into account which kind of call failed. Three
// switches are tried in turn: the critical errors, which mean the same for every call, then the
// errors of reads and writes, which always return there, and last those of the remaining calls.
// Their order matters, since a code may have a case in more than one of them.
Condition ConditionOf(DWORD error, FailedCall call) {
  // The critical errors, which Win32 reports with DOS's own codes.
  switch (error) {
    case ERROR_WRITE_PROTECT: return Condition::kWriteProtected;
    case ERROR_BAD_UNIT: return Condition::kDeviceUnavailable;
    case ERROR_NOT_READY: return Condition::kNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRONG_DISK: return Condition::kUnknownMedia;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE: return Condition::kDeviceFailure;
    case ERROR_OUT_OF_PAPER: return Condition::kOutOfPaper;
    case ERROR_WRITE_FAULT: return Condition::kWriteFault;
    default: break;
  }
  // A read or write that fails for any reason but these is an I/O error.
  if (call == FailedCall::kRead || call == FailedCall::kWrite) {
    switch (error) {
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION: return Condition::kLockConflict;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        // Only a write can run out of room; the same code after a read is kIoError.
        return call == FailedCall::kWrite ? Condition::kDiskFull : Condition::kIoError;
      default: return Condition::kIoError;
    }
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      // A create would make a missing file itself, so what was not found must be a directory on
      // the way.
      return call == FailedCall::kOpen ? Condition::kFileNotFound : Condition::kPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return Condition::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return Condition::kTooManyFiles;
    case ERROR_ACCESS_DENIED: return Condition::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Condition::kLockConflict;
    case ERROR_INVALID_DRIVE: return Condition::kDeviceUnavailable;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      // A create without room needs a new directory entry, hence kDirectoryFull and not kDiskFull.
      return call == FailedCall::kCreate ? Condition::kDirectoryFull : Condition::kIoError;
    default: return Condition::kIoError;
  }
}

}  // namespace brindlex::platform::windows
