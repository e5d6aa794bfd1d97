// SPDX-License-Identifier: MIT
#include "app/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::FakePlatform;

// Checks the exact bytes sent and the column left behind for both console forms. Each table row is
// played through RunWriter on a new writer and fake platform, so no column carries over from one
// row to the next. A last test sends all 256 byte values to the screen form and looks at the
// escape sequences that come out.
struct WriteCase {
  const char* name;
  std::vector<std::string> texts;  // each written with ConsoleWrite; "\n!" ends the line
  std::string expected;
  int column;
};

std::string RunWriter(ConsoleForm form, int width, const std::vector<std::string>& texts,
                      int* column) {
  FakePlatform os;
  ConsoleWriter writer(os, form, width);
  for (const std::string& text : texts) {
    if (text == "\n!") {
      writer.ConsoleEndLine();
    } else {
      writer.ConsoleWrite(text);
    }
  }
  *column = writer.column();
  // Returned by value, because the fake platform that collected the output ends with this
  // function.
  return os.StandardOutput();
}

TEST(ConsoleWriterTest, RedirectedFormKeepsBytesAndAppliesTheFitRule) {
  const std::string prefix = "\xFE Reading --> ";
  // The prefix is 14 bytes long, so at width 80 it leaves 66 columns: this name just fits and the
  // 67-byte one does not.
  const std::string name66(66, 'N');
  const std::string name67(67, 'N');
  // The expected column is one past the last byte written, so 67 + 67 bytes from column 1 give
  // 135. In the last row, 78 letters lead to column 79 and the tab to 81; all 80 columns are then
  // used, and "12" moves to the next line and ends at column 3.
  const std::vector<WriteCase> cases = {
      {"plain text and a line end", {"abc", "\n!"}, "abc\r\n", 1},
      {"66-byte name stays on the prefix line",
       {prefix, name66, "\n!"},
       prefix + name66 + "\r\n",
       1},
      {"67-byte name moves to a line of its own",
       {prefix, name67, "\n!"},
       prefix + "\r\n" + name67 + "\r\n",
       1},
      {"a long text at column 1 is not moved", {name67 + name67}, name67 + name67, 135},
      {"past the width there is no room at all",
       {std::string(81, 'x'), "y"},
       std::string(81, 'x') + "\r\ny",
       2},
      {"LF and CR become CR LF pairs and reset the column", {"a\nb\rc"}, "a\r\nb\r\nc", 2},
      {"VT and FF pass unchanged and reset the column",
       {"ab\x0B"
        "c\x0C"},
       "ab\x0B"
       "c\x0C",
       1},
      {"a tab advances to the next column 8k+1", {"ab\t"}, "ab\t", 9},
      {"a tab at column 9 goes to 17", {"12345678\t"}, "12345678\t", 17},
      {"other control bytes and 0xFE count one column", {"\x01\x1B\xFE"}, "\x01\x1B\xFE", 4},
      {"the tab counts towards the fit rule",
       {std::string(78, 'a') + "\t", "12"},
       std::string(78, 'a') + "\t\r\n12",
       3},
  };
  for (const WriteCase& c : cases) {
    int column = 0;
    EXPECT_EQ(RunWriter(ConsoleForm::kRedirected, 80, c.texts, &column), c.expected) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
  }
}

TEST(ConsoleWriterTest, ScreenFormShowsGlyphsWrapsAndActsOnControlBytes) {
  // At width 10 short texts reach the edge. "abcdefgh" leaves room for 2, so the 3 bytes of "xyz"
  // move down. After "abcdefghi" the column is 10 and the next tab stop is 17, past the width, so
  // the tab becomes a line end.
  const std::vector<WriteCase> cases = {
      {"0xFE and box drawing as UTF-8", {"\xFE \xC4"}, "■ ─", 4},
      {"control bytes without an action show their glyph", {"\x01\x1B\x7F"}, "☺←⌂", 4},
      {"wrapping at the width", {"abcdefghijkl"}, "abcdefghij\r\nkl", 3},
      {"exactly the width does not wrap until the next byte",
       {"abcdefghij", "\n!"},
       "abcdefghij\r\n",
       1},
      {"bell, CR and LF act", {"a\x07\rb\nc"}, "a\a\r\nb\r\nc", 2},
      {"a tab moves the cursor to the next stop", {"a\t"}, "a\x1b[7C", 9},
      {"a tab past the last stop starts the next row", {"abcdefghi\t"}, "abcdefghi\r\n", 1},
      {"home and clear", {"ab\x0B\x0C"}, "ab\x1b[H\x1b[2J\x1b[H", 1},
      {"cursor right, left, up and down", {"ab\x1C\x1D\x1E\x1F"}, "ab\x1b[C\x1b[D\x1b[A\x1b[B", 3},
      {"fit rule on the screen", {"abcdefgh", "xyz"}, "abcdefgh\r\nxyz", 4},
  };
  for (const WriteCase& c : cases) {
    int column = 0;
    EXPECT_EQ(RunWriter(ConsoleForm::kScreen, 10, c.texts, &column), c.expected) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
  }
}

TEST(ConsoleWriterTest, EscapeNeverReachesTheTerminal) {
  FakePlatform os;
  ConsoleWriter writer(os, ConsoleForm::kScreen, 80);
  std::string every_byte;
  // This includes 0x1B itself, which must come out as a glyph and not as a raw escape byte.
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  writer.ConsoleWrite(every_byte);
  // The only ESC bytes are the ones that open the writer's own sequences.
  const std::string& out = os.StandardOutput();
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    // Stops the test if an escape byte ends the output, before the next line reads the byte after
    // it.
    ASSERT_LT(at + 1, out.size());
    EXPECT_EQ(out[at + 1], '[');
  }
}

}  // namespace
}  // namespace brindlex
