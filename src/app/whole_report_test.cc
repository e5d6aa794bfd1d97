// SPDX-License-Identifier: MIT
#include "app/whole_report.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

// Checks the whole-report test at two levels: WholeReportFault on bytes alone, with the exact
// wording of each fault, and RunWholeReportCheck on a fake platform, with its exit status and
// messages. Both build their input with Report, then cut it, extend it or give it a count that
// disagrees with its entries. The expected texts are compared in full, so a change of wording in
// the checker has to be made here too.
const std::string kRule = std::string(60, '\xC4') + "\r\n";

// A report as a run writes it, with `count` in its title line and `entries`
// entry lines.
std::string Report(int count, int entries) {
  std::string report =
      kRule + "                Main Board - last " + std::to_string(count) + " callers\r\n" + kRule;
  // With no entries the title's rule line is followed directly by the closing one, which is the
  // whole report of an empty list.
  for (int k = 0; k < entries; ++k) report += "              CALLER " + std::to_string(k) + ".\r\n";
  return report + kRule;
}

TEST(WholeReportTest, OnlyAWholeReportPasses) {
  const std::string three = Report(3, 3);
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;  // "" for a whole report
  };
  // The cuts are chosen to reach different checks. The closing rule line takes 62 bytes, so
  // dropping 70 also takes the last 8 of the final entry line, its CR LF included. Report(3, 1)
  // begins and ends correctly, so just the comparison of counts can refuse it. In Report(21, 21)
  // the title and the entries agree, which leaves the limit of 20 as the reason. The title with
  // two counts passes with two entries because the one at its end is what counts.
  const Case cases[] = {
      {"three callers", three, ""},
      {"no caller", Report(0, 0), ""},
      {"twenty callers", Report(20, 20), ""},
      {"a title of its own form",
       kRule + "A - last 1 callers - last 2 callers\r\n" + kRule +
           "              X\r\n              Y\r\n" + kRule,
       ""},
      {"empty", "", "it is empty"},
      {"cut in the first rule", three.substr(0, 30), "it does not begin with the rule line"},
      {"a byte-order mark first", "\xEF\xBB\xBF" + three, "it does not begin with the rule line"},
      {"cut in an entry", three.substr(0, three.size() - 70),
       "it does not end with the rule line and its CR LF, as a report cut short does"},
      {"without the last LF", three.substr(0, three.size() - 1),
       "it does not end with the rule line and its CR LF, as a report cut short does"},
      {"0x1A after the end", three + "\x1A",
       "it does not end with the rule line and its CR LF, as a report cut short does"},
      {"cut after the title's rule", kRule + "B - last 2 callers\r\n" + kRule,
       "its second line is not a title line that ends in \" - last N callers\" above a rule line"},
      {"cut after an entry's line end, at a rule", Report(3, 1),
       "its title line counts 3 callers, but it holds 1 lines between its rule lines"},
      {"one rule line", kRule,
       "its second line is not a title line that ends in \" - last N callers\" above a rule line"},
      {"a count above 20", Report(21, 21),
       "its second line is not a title line that ends in \" - last N callers\" above a rule line"},
      {"a count with a leading 0", Report(3, 3).replace(kRule.size() + 35, 1, "03"),
       "its second line is not a title line that ends in \" - last N callers\" above a rule line"},
      {"an entry without its indent", kRule + "B - last 1 callers\r\n" + kRule + "X\r\n" + kRule,
       "its line 4 is no entry line (14 spaces, then the entry)"},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeReportFault(c.bytes), c.fault) << c.name;
}

// The answer is the exit status, and a report that is not whole says why on
// standard error; nothing is written.
TEST(WholeReportTest, TheExitStatusAnswers) {
  struct Case {
    const char* path;
    int status;
    const char* error;
  };
  // The directory shows that a path which can be looked at but is no regular file gets its own
  // message, apart from the one for a missing file.
  const Case cases[] = {
      {"/pub/whole.txt", 0, ""},
      {"/pub/cut.txt", 1,
       "brindlex: /pub/cut.txt is not a whole report: it does not end with the rule line and its "
       "CR LF, as a report cut short does.\n"},
      {"/pub/none.txt", 1,
       "brindlex: /pub/none.txt is not a whole report: it cannot be read: no "
       "such file.\n"},
      {"/pub", 1, "brindlex: /pub is not a whole report: it is not a regular file.\n"},
  };
  for (const Case& c : cases) {
    // A new platform for each case keeps the error text of one run out of the next.
    platform::FakePlatform os;
    os.AddDirectory("/pub");
    os.AddFile("/pub/whole.txt", Report(3, 3));
    // Byte 200 falls inside the second entry line, so the closing rule line is missing.
    os.AddFile("/pub/cut.txt", Report(3, 3).substr(0, 200));
    EXPECT_EQ(RunWholeReportCheck(os, c.path), c.status) << c.path;
    EXPECT_EQ(os.StandardError(), c.error) << c.path;
    EXPECT_EQ(os.StandardOutput(), "") << c.path;
    EXPECT_EQ(os.OpenHandleCount(), 0) << c.path;
  }
  // "-": standard input, redirected from the file.
  for (const auto& [input, status] : {std::pair{Report(2, 2), 0}, std::pair{Report(2, 1), 1}}) {
    platform::FakePlatform os;
    // The second input lacks one entry but still ends with a rule line, so it is the count in its
    // title that gives it away.
    os.SetStandardInput(input);
    EXPECT_EQ(RunWholeReportCheck(os, "-"), status);
    EXPECT_EQ(os.StandardError(), status == 0 ? ""
                                              : "brindlex: standard input is not a whole report: "
                                                "its title line counts 2 callers, but it holds 1 "
                                                "lines between its rule lines.\n");
    // The check opens standard input itself, so it has to close that handle whether the report
    // passes or not.
    EXPECT_EQ(os.OpenHandleCount(), 0);
  }
}

}  // namespace
}  // namespace brindlex
