// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "runtime/run_time_error.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Condition;
using platform::FakePlatform;
using namespace std::string_literals;

// The number ends at the space, so "callers" is never read. The quotation marks keep the title's
// leading spaces, while the two spaces after the closing mark are skipped as separator.
const std::string kWorkedExample =
    "C:\\BBS\\CALLERS.LOG\r\nLASTTEN.TXT\r\n\"  Who called, today\"  \r\n12 callers\r\n";

// What one load gave, in a form that can be compared whole: either the four values with error 0,
// or an error number with the values left empty. The texts are copies, so they outlive the run
// whose text memory held them.
struct Loaded {
  std::string log_file, report_file, title;
  int max_callers = 0;
  int error = 0;
  bool operator==(const Loaded&) const = default;
};

// GoogleTest prints a Loaded through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Loaded& l) {
  return out << "{\"" << l.log_file << "\", \"" << l.report_file << "\", \"" << l.title << "\", "
             << l.max_callers << ", error " << l.error << "}";
}

// The run stays with the caller, so a test can still look at its channels and handles after an
// error. Only a RunTimeError becomes a result; another exception fails the test.
Loaded Load(RunContext& run) {
  try {
    const Settings settings = LoadSettings(run);
    return {settings.LogFile.bytes(), settings.ReportFile.bytes(), settings.Title.bytes(),
            settings.MaxCallers, 0};
  } catch (const RunTimeError& error) {
    return {{}, {}, {}, 0, error.number()};
  }
}

Loaded LoadFrom(const std::string& bytes) {
  FakePlatform os;
  os.AddFile("/bbs/brindlex.dat", bytes);
  RunContext run(os);
  const Loaded loaded = Load(run);
  // Checked after success only: an error raised while reading leaves LoadSettings before its
  // CloseChannel.
  if (loaded.error == 0) {
    EXPECT_EQ(run.channels.Find(1), nullptr) << "channel 1 is closed again";
    EXPECT_EQ(os.OpenHandleCount(), 0);
  }
  return loaded;
}

Loaded Failed(int error) {
  return {{}, {}, {}, 0, error};
}

TEST(LoadSettingsTest, FileContents) {
  struct Case {
    std::string bytes;
    Loaded expected;
  };
  // Fields are counted by separators, not by lines. In the "AB"CD case the closing mark ends field
  // one and CD becomes field two, so E.TXT is the title and the text "Title" is read as a number,
  // giving 0. With spaces or lone LFs as the only separators the whole file is one field, and the
  // second read raises 62.
  const std::vector<Case> cases = {
      {kWorkedExample, {"C:\\BBS\\CALLERS.LOG", "LASTTEN.TXT", "  Who called, today", 12}},
      {"C:\\BBS\\CALLERS.LOG,LASTTEN.TXT,\"  Who called, today\",12",
       {"C:\\BBS\\CALLERS.LOG", "LASTTEN.TXT", "  Who called, today", 12}},
      {"A.LOG,B.TXT,Last callers,5", {"A.LOG", "B.TXT", "Last callers", 5}},
      {"A.LOG B.TXT TITLE 5", Failed(62)},
      {"A.LOG\rB.TXT\rTitle\r7\r", {"A.LOG", "B.TXT", "Title", 7}},
      {"A.LOG\rB.TXT\rTitle\r7", {"A.LOG", "B.TXT", "Title", 7}},
      {"A.LOG\nB.TXT\nTitle\n7\n", Failed(62)},
      {"A.LOG\r\nB.TXT\r\nTitle\r\n7\x1A\r\n", {"A.LOG", "B.TXT", "Title", 7}},
      {"A.LOG\r\nB.TXT\r\nTitle\r\n7\r\n\x1A", {"A.LOG", "B.TXT", "Title", 7}},
      {"A.LOG\r\nB.TXT\r\nTitle\r\n\0327\r\n", Failed(62)},
      {"A.LOG\r\nB.TXT\r\nTitle\r\n", Failed(62)},
      {"A.LOG\r\nB.TXT\r\nTitle\r\n   ", Failed(62)},
      {"", Failed(62)},
      {"\032A.LOG\r\nB.TXT\r\nTitle\r\n7\r\n", Failed(62)},
      {"\"A,LOG\",\"B\r\nTXT\",\"T, t\"\r\n5", {"A,LOG", "B\r\nTXT", "T, t", 5}},
      {"\"AB\"CD\r\nE.TXT\r\nTitle\r\n5\r\n", {"AB", "CD", "E.TXT", 0}},
      {"\0A.L\0OG\r\n\0B.TXT\0\r\0\n\"Ti\0tle\"\0\r\n\0001\0002\0\r\n\0"s,
       {"A.LOG", "B.TXT", "Title", 12}},
      {"\r\nB.TXT\r\nTitle\r\n5\r\n", {"", "B.TXT", "Title", 5}},
      // Whatever follows the fourth field is never looked at.
      {"A\r\nB\r\nT\r\n9 \"unclosed\r\n40000\r\n&H10000%\r\n", {"A", "B", "T", 9}},
      {"A\r\nB\r\nT\r\n9,&H10000%", {"A", "B", "T", 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadFrom(c.bytes), c.expected) << "bytes \"" << c.bytes << "\"";
  }
}

TEST(LoadSettingsTest, CallerLimit) {
  struct Case {
    std::string field;
    int max_callers;  // -1: the error below
    // This alone decides whether an error is expected: &HFFFF has -1 as its true value, with error
    // 0.
    int error = 0;
  };
  // Halves round to the even neighbour before the limit is applied: 20.5 becomes 20 and stays,
  // 21.5 becomes 22 and so 10. A bare & is octal, so &24 is 2 * 8 + 4 = 20. The type mark is
  // checked before the range: 40000% breaks its mark and gives 13, while 40000& meets its mark and
  // then overflows with 6.
  const std::vector<Case> cases = {
      {"12 callers", 12}, {"ten", 0},       {"-", 0},           {"", 0},
      {"-3", -3},         {"0", 0},         {"20", 20},         {"21", 10},
      {"32767", 10},      {"1,000", 1},     {"2.5", 2},         {"3.5", 4},
      {"-0.5", 0},        {"20.5", 20},     {"21.5", 10},       {"1E1", 10},
      {"1d1", 10},        {"&H14", 20},     {"&h14", 20},       {"&O24", 20},
      {"&24", 20},        {"&HFFFF", -1},   {"1\t5", 15},       {"20%", 20},
      {"7!", 7},          {"7#", 7},        {"-32768", -32768}, {"32768", -1, 6},
      {"&H10000", -1, 6}, {"40000", -1, 6}, {"40000&", -1, 6},  {"20.5%", -1, 13},
      {"40000%", -1, 13},
  };
  for (const Case& c : cases) {
    const Loaded got = LoadFrom("A.LOG\r\nB.TXT\r\nTitle\r\n" + c.field + "\r\n");
    const Loaded expected =
        c.error != 0 ? Failed(c.error) : Loaded{"A.LOG", "B.TXT", "Title", c.max_callers, 0};
    EXPECT_EQ(got, expected) << "fourth line \"" << c.field << "\"";
  }
}

TEST(LoadSettingsTest, FileIsFoundInAnyLetterCase) {
  // Each spelling gets a fake of its own, so it is the only file there that the lookup can match.
  for (const char* name : {"brindlex.dat", "BRINDLEX.DAT", "Brindlex.Dat"}) {
    FakePlatform os;
    os.AddFile("/bbs/"s + name, "A,B,C,3");
    RunContext run(os);
    EXPECT_EQ(Load(run), (Loaded{"A", "B", "C", 3, 0})) << name;
  }
}

// Unlike a failed read, a failed open must leave neither channel 1 nor a handle behind.
TEST(LoadSettingsTest, OpenFailures) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> scene;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing", [](FakePlatform&) {}, 53},
      {"only elsewhere", [](FakePlatform& os) { os.AddFile("/brindlex.dat", "A,B,C,3"); }, 53},
      {"locked",
       [](FakePlatform& os) {
         os.AddFile("/bbs/brindlex.dat", "A,B,C,3");
         os.SetLock("/bbs/brindlex.dat", FakePlatform::Lock::kWrite);
       },
       70},
      {"a directory", [](FakePlatform& os) { os.AddDirectory("/bbs/brindlex.dat"); }, 75},
      {"no current directory", [](FakePlatform& os) { os.SetCurrentDirectory(""); }, 68},
      {"no free handle",
       [](FakePlatform& os) {
         os.AddFile("/bbs/brindlex.dat", "A,B,C,3");
         os.SetMaxOpenHandles(0);
       },
       67},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    // The scene is set before the run exists, so the run meets it from its start.
    c.scene(os);
    RunContext run(os);
    EXPECT_EQ(Load(run), Failed(c.error)) << c.what;
    EXPECT_EQ(run.channels.Find(1), nullptr) << c.what;
    EXPECT_EQ(os.OpenHandleCount(), 0) << c.what;
  }
}

// One pass, and nothing of the file is read after the fourth field.
TEST(LoadSettingsTest, ReadsNoFurtherThanTheFourthField) {
  FakePlatform os;
  platform::CallRecorder calls(os);
  os.AddFile("/bbs/brindlex.dat", kWorkedExample + std::string(4000, 'x'));
  // The run is built on the recorder, not on the fake itself, or its reads would not be counted.
  RunContext run(calls);
  EXPECT_EQ(Load(run).max_callers, 12);
  EXPECT_EQ(calls.Count(platform::Call::kRead), 1);
}

TEST(LoadSettingsTest, FailedReadLeavesChannelOpenForTheEndOfTheRun) {
  // The first file ends before the third field, error 62; the second has all four, but 40000
  // overflows, error 6. Both errors come after the open and before the close.
  for (const std::string& bytes : {"A,B"s, "A,B,C,40000"s}) {
    FakePlatform os;
    os.AddFile("/bbs/brindlex.dat", bytes);
    RunContext run(os);
    EXPECT_NE(Load(run).error, 0);
    EXPECT_NE(run.channels.Find(1), nullptr) << bytes;
  }
}

TEST(LoadSettingsTest, RefusedReadGivesItsError) {
  for (const auto& [condition, error] : std::vector<std::pair<Condition, int>>{
           {Condition::kLockConflict, 70}, {Condition::kIoError, 75}}) {
    FakePlatform os;
    os.AddFile("/bbs/brindlex.dat", kWorkedExample);
    platform::FaultInjector failing(os);
    // The open succeeds and the first read is refused, so the error comes out of the first text
    // field, before any value exists.
    failing.FailNth(platform::Call::kRead, 1, condition);
    RunContext failing_run(failing);
    EXPECT_EQ(Load(failing_run), Failed(error));
  }
}

}  // namespace
}  // namespace brindlex
