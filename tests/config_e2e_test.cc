// SPDX-License-Identifier: MIT
// A configuration that cannot be read ends the run after the three console
// lines, before any other file is opened or created.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/test_support.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex::testing {
namespace {

const std::string kStart =
    "\xFE Brindlex - last callers list generator\r\n\r\n\xFE Reading --> Brindlex.dat\r\n";
const std::string kLog = "CALLER #1\r\nJOHN DOE called at 01-02-95 10:00 node 1  baud 2400 ok\r\n";

struct Case {
  const char* what;
  bool present;
  std::string bytes;
  const char* message;
};

const std::vector<Case> kCases = {
    {"missing", false, "", "File not found"},
    {"empty", true, "", "Input past end of file"},
    {"three lines", true, "CALLERS.LOG\r\nLASTTEN.TXT\r\nTitle\r\n", "Input past end of file"},
    {"LF line ends", true, "CALLERS.LOG\nLASTTEN.TXT\nTitle\n5\n", "Input past end of file"},
    {"0x1A before the fourth field", true, "CALLERS.LOG\r\nLASTTEN.TXT\r\nTitle\r\n\0325\r\n",
     "Input past end of file"},
    {"overflow", true, "CALLERS.LOG\r\nLASTTEN.TXT\r\nTitle\r\n40000\r\n", "Overflow"},
};

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ConfigEndToEndTest, UnreadableConfigurationFailsBeforeAnyOtherFile) {
  for (const Case& c : kCases) {
    TempDir dir;
    WriteFileBytes(dir / "CALLERS.LOG", kLog);
    if (c.present) WriteFileBytes(dir / "brindlex.dat", c.bytes);
    const std::set<std::string> before = Entries(dir.path());

    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << c.what;
    const std::string report = "\r\n" + std::string(c.message) +
                               " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
    EXPECT_TRUE(std::regex_match(result.output, std::regex(kStart + report)))
        << c.what << ": " << result.output;
    EXPECT_EQ(Entries(dir.path()), before) << c.what << ": no file is created";
    if (c.present) {
      EXPECT_EQ(ReadFileBytes(dir / "brindlex.dat"), c.bytes) << c.what;
    }
    EXPECT_EQ(ReadFileBytes(dir / "CALLERS.LOG"), kLog) << c.what;
  }
}

// The same runs on the fake, whose call log shows every open.
TEST(ConfigEndToEndTest, NoOtherFileIsOpened) {
  for (const Case& c : kCases) {
    platform::FakePlatform os;
    platform::CallRecorder calls(os);
    os.AddFile("/bbs/CALLERS.LOG", kLog);
    if (c.present) os.AddFile("/bbs/brindlex.dat", c.bytes);
    EXPECT_EQ(RunProgram(calls), 255) << c.what;
    for (const platform::RecordedCall& call : calls.Calls()) {
      if (call.call == platform::Call::kOpenForReading ||
          call.call == platform::Call::kOpenForWriting ||
          call.call == platform::Call::kOpenStandardStream ||
          call.call == platform::Call::kCreateFile) {
        EXPECT_TRUE(call.call == platform::Call::kOpenForReading &&
                    call.path == "/bbs/brindlex.dat")
            << c.what << ": " << platform::CallRecorder::Describe(call);
      }
    }
    EXPECT_EQ(os.OpenHandleCount(), 0) << c.what;
    EXPECT_FALSE(os.Exists("/bbs/LASTTEN.TXT")) << c.what;
  }
}

// A NUL where a field's first byte is looked for begins an unquoted field:
// the fourth field of the first file is empty (0 callers kept), and the third
// of the second begins with a NUL, so that the quotation mark after it opens
// no quoted field; its value is what follows the mark, up to the comma.
TEST(ConfigEndToEndTest, ANulBeginsAField) {
  using std::string_literals::operator""s;
  const std::string rule = std::string(60, '\xC4') + "\r\n";
  struct NulCase {
    const char* what;
    std::string bytes;
    std::string report;
  };
  const std::vector<NulCase> cases = {
      {"NUL as the fourth field", "CALLERS.LOG,LASTTEN.TXT,T,\0"s,
       rule + std::string(21, ' ') + "T - last 0 callers\r\n" + rule + rule},
      {"NUL before a quotation mark", "CALLERS.LOG,LASTTEN.TXT,\0\"Title, x\",5"s,
       rule + std::string(19, ' ') + "Title - last 0 callers\r\n" + rule + rule},
  };
  for (const NulCase& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "CALLERS.LOG", kLog);
    WriteFileBytes(dir / "brindlex.dat", c.bytes);
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 0) << c.what << ": " << result.output;
    EXPECT_EQ(ReadFileBytes(dir / "LASTTEN.TXT"), c.report) << c.what;
  }
}

}  // namespace
}  // namespace brindlex::testing
