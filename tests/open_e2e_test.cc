// SPDX-License-Identifier: MIT
// Opening the caller log for real: each refusal that every system gives
// alike, with its message, and no report file made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

// Runs the executable once for each log name it must refuse, and checks the exit status, the
// console text and that no report appears. This helper builds the start of the expected error line
// and stops before the address, which the cases leave unchecked.
std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address ";
}

TEST(OpenEndToEnd, EveryRefusalOfTheCallerLog) {
  struct Case {
    std::string log_file;
    std::string message;
  };
  // The \t in the sixth name is a real tab byte, while the doubled backslashes are path
  // separators.
  const std::vector<Case> cases = {
      {"missing.log", "File not found"},
      {"nodir\\callers.log", "Path not found"},
      {"logs", "Path/File access error"},
      {"", "Bad file name or number"},
      {"*.log", "Bad file name"},
      {"call\ters.log", "Bad file name"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x.log", "Bad file name"},
      {"q:callers.log", "Device unavailable"},
      {"SCRN:", "Bad file mode"},
      {"lpt1:", "Bad file mode"},
      {"PIPE:", "Device unavailable"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", c.log_file + "\r\nreport.txt\r\nBoard\r\n5\r\n");
    WriteFileBytes(dir / "callers.log", "CALLER #1\r\n");
    // Makes the name "logs" exist as a directory, so that case meets an access error and not a
    // missing file.
    std::filesystem::create_directory(dir / "logs");
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << c.log_file;
    // The error must follow the Reading line directly: one CR LF ends that line and a second opens
    // the error line, leaving a blank line between them.
    EXPECT_NE(result.output.find("\xFE Reading --> " + c.log_file + "\r\n" + ErrorLine(c.message)),
              std::string::npos)
        << c.log_file << "\n"
        << result.output;
    EXPECT_FALSE(FileExists(dir / "report.txt")) << c.log_file;
  }
}

}  // namespace
}  // namespace brindlex::testing
