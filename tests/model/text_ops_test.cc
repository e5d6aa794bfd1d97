// SPDX-License-Identifier: MIT
// The text operations of the entry model.
#include "model/text_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/text_memory.h"
#include "support/error_of.h"

namespace brindlex::model {
namespace {

using testing::ErrorOf;

// Checks the byte-level text operations that the entry model derives its expected entries from, so
// that an error in them is not mistaken for one in the program. Each table row holds an input and
// the result of both mirrored operations. Raised errors are compared as numbers through ErrorOf,
// with 0 for a call that returns normally.
TEST(ModelTextOpsTest, LeftAndRightAtEveryEdge) {
  struct Case {
    std::string t;
    std::ptrdiff_t n;
    std::string left;
    std::string right;
    int error;
  };
  // Counts past the length give the whole text, while a negative count raises 5 even on an empty
  // text. The count -27 is what ModelEntry passes for an empty line, 0 - 27. The explicit length 3
  // keeps the NUL inside the text.
  const std::vector<Case> cases = {
      {"CALLER #17", 8, "CALLER #", "LLER #17", 0},
      {"CALLER #17", 0, "", "", 0},
      {"CALLER #17", 10, "CALLER #17", "CALLER #17", 0},
      {"CALLER #17", 11, "CALLER #17", "CALLER #17", 0},
      {"CALLER #17", 32767, "CALLER #17", "CALLER #17", 0},
      {"", 0, "", "", 0},
      {"", 8, "", "", 0},
      {std::string("a\0b", 3), 2, std::string("a\0", 2), std::string("\0b", 2), 0},
      {"\x82t\xE9", 1, "\x82", "\xE9", 0},
      {"CALLER #17", -1, "", "", 5},
      {"", -1, "", "", 5},
      {"abc", -27, "", "", 5},
  };
  for (const Case& c : cases) {
    std::string left;
    std::string right;
    EXPECT_EQ(ErrorOf([&] { left = std::string(TextLeft(c.t, c.n)); }), c.error)
        << '"' << c.t << "\" " << c.n;
    EXPECT_EQ(ErrorOf([&] { right = std::string(TextRight(c.t, c.n)); }), c.error)
        << '"' << c.t << "\" " << c.n;
    // After a raise neither result was assigned, so the texts are compared only for rows without
    // an error.
    if (c.error == 0) {
      EXPECT_EQ(left, c.left) << '"' << c.t << "\" " << c.n;
      EXPECT_EQ(right, c.right) << '"' << c.t << "\" " << c.n;
    }
  }
}

TEST(ModelTextOpsTest, JoinStopsAtTheLongestText) {
  // 16383 + 16384 = 32767 bytes is the longest join that succeeds; one byte more, 16383 + 16385 =
  // 32768, raises 5.
  const std::string half(16383, 'a');
  EXPECT_EQ(TextJoin("JOHN ", "- "), "JOHN - ");
  EXPECT_EQ(TextJoin("", ""), "");
  EXPECT_EQ(TextJoin(half, std::string(16384, 'b')).size(), kMaxTextLength);
  EXPECT_EQ(ErrorOf([&] { TextJoin(half, std::string(16385, 'b')); }), 5);
  EXPECT_EQ(ErrorOf([&] { TextJoin(std::string(kMaxTextLength, 'a'), "."); }), 5);
}

TEST(ModelTextOpsTest, EqualsComparesLengthAndBytes) {
  EXPECT_TRUE(TextEquals("CALLER #", "CALLER #"));
  EXPECT_TRUE(TextEquals("", ""));
  EXPECT_FALSE(TextEquals("Caller #", "CALLER #"));
  EXPECT_FALSE(TextEquals("CALLER #", "CALLER # "));
  EXPECT_FALSE(TextEquals("CALLER", "CALLER #"));
  // The length 9 counts the trailing NUL, so this text is one byte longer than the 8 bytes it is
  // compared with.
  EXPECT_FALSE(TextEquals(std::string("CALLER #\0", 9), "CALLER #"));
}

TEST(ModelTextOpsTest, TrimRemovesOnlySpaces) {
  struct Case {
    std::string t;
    std::string right;
    std::string left;
  };
  // Trimming stops at the first byte that is not 0x20, so spaces behind a tab, CR, NUL or 0xFF
  // stay.
  const std::vector<Case> cases = {
      {"  JOHN DOE  ", "  JOHN DOE", "JOHN DOE  "},
      {"JOHN", "JOHN", "JOHN"},
      {"    ", "", ""},
      {"", "", ""},
      {"\tJOHN\t", "\tJOHN\t", "\tJOHN\t"},
      {" \nJOHN\r ", " \nJOHN\r", "\nJOHN\r "},
      {std::string(" \0 ", 3), std::string(" \0", 2), std::string("\0 ", 2)},
      {"\xFF JOHN \xFF", "\xFF JOHN \xFF", "\xFF JOHN \xFF"},  // 0xFF is no space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(TextTrimRight(c.t)), c.right) << '"' << c.t << '"';
    EXPECT_EQ(std::string(TextTrimLeft(c.t)), c.left) << '"' << c.t << '"';
  }
}

}  // namespace
}  // namespace brindlex::model
