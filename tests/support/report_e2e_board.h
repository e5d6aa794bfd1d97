// SPDX-License-Identifier: MIT
// The boards of the report's end-to-end tests: small caller logs written to a
// run's directory and the report bytes a run makes of them.
#ifndef BRINDLEX_TESTS_SUPPORT_REPORT_E2E_BOARD_H_
#define BRINDLEX_TESTS_SUPPORT_REPORT_E2E_BOARD_H_

#include <string>

#include "support/test_support.h"

namespace brindlex::testing::report_e2e {

inline const std::string kRule = std::string(60, '\xC4') + "\r\n";

// A caller record whose entry text is "<name> - at <time> on 09/16/91.".
inline std::string Record(int number, const std::string& name, const std::string& time) {
  std::string tail = " -- 2400 baud, node 1";
  tail.resize(27, ' ');
  return "CALLER #" + std::to_string(number) + "\r\n" + name + " called at " + time +
         " on 09/16/91" + tail + "\r\n   Read 3 messages\r\n";
}

inline std::string Entry(const std::string& name, const std::string& time) {
  return std::string(14, ' ') + name + " - at " + time + " on 09/16/91.\r\n";
}

inline std::string Settings(const std::string& log, const std::string& report,
                            const std::string& title, int callers) {
  return log + "\r\n" + report + "\r\n\"" + title + "\"\r\n" + std::to_string(callers) + "\r\n";
}

inline std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// The three-caller board of the report's example, with the log and the
// report in the run's directory.
inline void WriteBoard(const TempDir& dir, const std::string& report = "lastcall.txt") {
  WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", report, "Main Board", 10));
  WriteFileBytes(dir / "callers.log", "Log started\r\n" + Record(1, "OLDEST CALLER", "09:01") +
                                          Record(2, "MIDDLE CALLER", "09:40") +
                                          Record(3, "NEWEST CALLER", "10:15") + "\x1A");
}

inline const std::string kBoardReport =
    kRule + std::string(16, ' ') + "Main Board - last 3 callers\r\n" + kRule +
    Entry("NEWEST CALLER", "10:15") + Entry("MIDDLE CALLER", "09:40") +
    Entry("OLDEST CALLER", "09:01") + kRule;

// Twenty callers with long names: a report of 4,372 bytes, `expected`.
inline void WriteBigBoard(const TempDir& dir, const std::string& report, std::string* expected) {
  WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", report, "Main Board", 20));
  std::string log;
  std::string entries;
  for (int k = 1; k <= 20; ++k) {
    const std::string name = "CALLER NUMBER " + std::to_string(100 + k) + std::string(150, '.');
    log += Record(k, name, "12:00");
    entries = Entry(name, "12:00") + entries;
  }
  WriteFileBytes(dir / "callers.log", log);
  *expected =
      kRule + std::string(16, ' ') + "Main Board - last 20 callers\r\n" + kRule + entries + kRule;
}

}  // namespace brindlex::testing::report_e2e

#endif  // BRINDLEX_TESTS_SUPPORT_REPORT_E2E_BOARD_H_
