// Opening the caller log for real: each refusal that Linux can produce, with
// its message, and no report file made.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address ";
}

TEST(OpenEndToEnd, EveryRefusalOfTheCallerLog) {
  struct Case {
    std::string log_file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.log", "File not found"},
      {"nodir\\callers.log", "Path not found"},
      {"logs", "Path/File access error"},
      {"", "Bad file name or number"},
      {"*.log", "Bad file name"},
      {"call\ters.log", "Bad file name"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x.log", "Bad file name"},
      {"d:callers.log", "Device unavailable"},
      {"SCRN:", "Bad file mode"},
      {"lpt1:", "Bad file mode"},
      {"PIPE:", "Device unavailable"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", c.log_file + "\r\nreport.txt\r\nBoard\r\n5\r\n");
    WriteFileBytes(dir / "callers.log", "CALLER #1\r\n");
    std::filesystem::create_directory(dir / "logs");
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << c.log_file;
    EXPECT_NE(result.output.find("\xFE Reading --> " + c.log_file + "\r\n" + ErrorLine(c.message)),
              std::string::npos)
        << c.log_file << "\n"
        << result.output;
    EXPECT_FALSE(FileExists(dir / "report.txt")) << c.log_file;
  }
}

TEST(OpenEndToEnd, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer run-time needs handles of its own";
#endif
  TempDir dir;
  WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nreport.txt\r\nBoard\r\n5\r\n");
  WriteFileBytes(dir / "callers.log", "CALLER #1\r\n");
  const RunResult result = RunBrindlexWith(dir.path(), [] {
    // Standard input, output and error and one file: the caller log takes
    // the last handle, so the report finds none.
    const rlimit limit = {4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_NE(result.output.find("callers.log\r\n" + ErrorLine("Too many files")), std::string::npos)
      << result.output;
  EXPECT_FALSE(FileExists(dir / "report.txt"));
}

}  // namespace
}  // namespace brindlex::testing
