// SPDX-License-Identifier: MIT
#include "log/text_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindlex {
namespace {

// Runs TextFind over a table of text, pattern and expected position, with repeated and absent
// patterns, differing letter case and empty arguments.
TEST(TextOpsTest, FindCountsFromOneAndMatchesExactly) {
  struct Case {
    std::string t;
    std::string p;
    std::size_t position;
  };
  // The explicit length 11 keeps the zero byte in the last text: x, NUL, then the nine bytes of
  // "called at".
  const std::vector<Case> cases = {
      {"JOHN DOE called at 10:15", "called at", 10},
      {"called at 10:15", "called at", 1},
      {"called at", "called at", 1},
      {"A called at B called at", "called at", 3},
      {"JOHN DOE Called At 10:15", "called at", 0},
      {"JOHN DOE calledat 10:15", "called at", 0},
      {"called a", "called at", 0},
      {"", "called at", 0},
      {"", "", 0},
      {"abc", "", 1},
      {std::string("x\0called at", 11), "called at", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFind(c.t, c.p), c.position) << '"' << c.t << "\" / \"" << c.p << '"';
  }
}

}  // namespace
}  // namespace brindlex
