#include <gtest/gtest.h>

#include <string>

#include "platform/windows/platform.h"
#include "runtime/condition_errors.h"

namespace brindlex::platform::windows {
namespace {

// Each Win32 error as the program reports it: its condition, and the error
// number it gives when it stops a read of a disk file, a read of a device and
// an open for writing.
TEST(WindowsErrorTest, Win32ErrorsAndTheCriticalErrorMap) {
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
    for (const Call call : {Call::kOpen, Call::kCreate, Call::kRead, Call::kWrite}) {
      EXPECT_EQ(ConditionName(ConditionOf(c.error, call)), ConditionName(c.condition)) << c.error;
    }
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kRead, c.condition, false)), c.disk_read)
        << c.error;
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kRead, c.condition, true)), c.device_read)
        << c.error;
    EXPECT_EQ(static_cast<int>(RefusalError(RefusedCall::kOpenForWriting, c.condition, false)),
              c.open_for_writing)
        << c.error;
  }
}

TEST(WindowsErrorTest, OpensCreatesAndTransfersTellTheirOwnConditions) {
  struct Case {
    DWORD error;
    Call call;
    Condition condition;
  } const cases[] = {
      {ERROR_FILE_NOT_FOUND, Call::kOpen, Condition::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, Call::kOpen, Condition::kPathNotFound},
      {ERROR_INVALID_NAME, Call::kOpen, Condition::kPathNotFound},
      {ERROR_DIRECTORY, Call::kOpen, Condition::kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, Call::kOpen, Condition::kTooManyFiles},
      {ERROR_ACCESS_DENIED, Call::kOpen, Condition::kAccessDenied},
      {ERROR_FILE_EXISTS, Call::kCreate, Condition::kIoError},
      {ERROR_DISK_FULL, Call::kCreate, Condition::kDirectoryFull},
      {ERROR_DISK_FULL, Call::kWrite, Condition::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, Call::kWrite, Condition::kDiskFull},
      {ERROR_ACCESS_DENIED, Call::kRead, Condition::kIoError},
      {ERROR_BROKEN_PIPE, Call::kWrite, Condition::kIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConditionName(ConditionOf(c.error, c.call)), ConditionName(c.condition)) << c.error;
  }
}

TEST(WindowsTextTest, CodePage437AndUtf16) {
  const std::string all_high = [] {
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
  }();
  EXPECT_EQ(Cp437FromWide(WideFromCp437(all_high)), all_high);
  EXPECT_EQ(WideFromCp437("A\xFE\xC4"), L"A\u25A0\u2500");
  EXPECT_EQ(Cp437FromWide(L"caf\u00E9 \u4E2D"), "caf\x82 _") << "a character 437 lacks is '_'";
  EXPECT_EQ(Cp437FromWide(L"a\U0001F600\U0001F600b"), "a__b") << "a surrogate pair is one '_'";
  EXPECT_EQ(Cp437FromWide(std::wstring{L'a', wchar_t{0xD83D}, L'b', wchar_t{0xDE00}}), "a_b_")
      << "a lone surrogate is a character of its own";
  EXPECT_EQ(Utf8FromWide(WideFromUtf8("\xE2\x96\xA0 \xF0\x9F\x98\x80")),
            "\xE2\x96\xA0 \xF0\x9F\x98\x80");
  // The console's text: UTF-8 where it is, code page 437 for a stray byte.
  EXPECT_EQ(ConsoleText("\xE2\x94\x80\xFE\r\n"), L"\u2500\u25A0\r\n");
}

}  // namespace
}  // namespace brindlex::platform::windows
