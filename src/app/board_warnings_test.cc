// SPDX-License-Identifier: MIT
#include "app/board_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_preview.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

TEST(BoardWarningsTest, TimePartsAndUtf8Sequences) {
  struct TimeCase {
    std::string_view time;
    bool reads;
  };
  // The shape is judged, not the values, so 00:00 on 00/00/00 reads. The refused ones miss it
  // narrowly: a letter O in 1O, a lost first byte, a space too many at the end.
  for (const TimeCase& c :
       {TimeCase{"at 10:15 on 09/16/91", true}, TimeCase{"at 00:00 on 00/00/00", true},
        TimeCase{"led at 10:35 on 01/0", false}, TimeCase{"t 10:15 on 09/16/91", false},
        TimeCase{"at 1O:15 on 09/16/91", false}, TimeCase{"at 10:15 on 09/16/91 ", false},
        TimeCase{"", false}}) {
    EXPECT_EQ(ReadsAsTime(c.time), c.reads) << c.time;
  }
  struct Utf8Case {
    std::string_view bytes;
    bool holds;
  };
  // A run of 0xC4 is refused because each is a lead byte with no continuation byte after it. 0xC0
  // 0x80 has the pattern of a pair but is an overlong form, and 0xE2 0x94 lacks its third byte.
  for (const Utf8Case& c :
       {Utf8Case{"ZO\xC3\x8B", true}, Utf8Case{"\xE2\x94\x80", true},
        Utf8Case{"\xF0\x9F\x98\x80", true}, Utf8Case{"ASCII only", false},
        Utf8Case{"ZO\xD3 \x8FSTR\x99M", false}, Utf8Case{"\xC4\xC4\xC4", false},
        Utf8Case{"\xC3", false}, Utf8Case{"\xC0\x80", false}, Utf8Case{"\xE2\x94", false}}) {
    EXPECT_EQ(HoldsUtf8Sequence(c.bytes), c.holds) << c.bytes;
  }
}

TEST(BoardWarningsTest, EachKindOnceWithItsCountAndFirstPlace) {
  BoardWarnings warnings;
  EXPECT_TRUE(warnings.empty());
  warnings.Add(Warning::kUtf8Entry, "C:\\LOG", 7, "first");
  warnings.Add(Warning::kTooManyCallers, "brindlex.dat", 0, "too many");
  warnings.Add(Warning::kUtf8Entry, "C:\\LOG", 9, "second");
  EXPECT_TRUE(warnings.Has(Warning::kUtf8Entry));
  EXPECT_FALSE(warnings.Has(Warning::kTimePart));
  EXPECT_EQ(warnings.Lines(),
            (std::vector<std::string>{"Warning: brindlex.dat: too many.",
                                      "Warning: C:\\LOG, line 7: first (2 times; the first in "
                                      "this line)."}));
}

TEST(ReportPreviewTest, EachReportLineIsALineOfGlyphs) {
  const std::string report = std::string(3, '\xC4') + "\r\nA\x01\n\r\xFE\r\n";
  // Only a CR LF pair ends a line; the lone LF and CR become glyphs, as 0x01 does.
  EXPECT_EQ(PreviewText(report, "\n"),
            "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\nA\xE2\x98\xBA\xE2\x97\x99\xE2\x99\xAA"
            "\xE2\x96\xA0\n");
  EXPECT_EQ(PreviewText(report, "\r\n", true), std::string(3, '\xC4') + "\r\nA\x01\n\r\xFE\r\n");
}

// A redirected preview's output: every write in UTF-8, and a CR LF pair
// split between two writes still one line end.
TEST(ReportPreviewTest, Utf8OutputMakesOneTextOfEveryWrite) {
  platform::FakePlatform os;
  {
    Utf8Output utf8(os, "\n");
    // The first write's CR pairs with the LF of the second, while the CR after 0xC4 meets an x and
    // becomes a glyph. The empty last write must not settle the CR held before it.
    for (const char* part : {"\xFE Reading\r", "\n", "\xC4\r", "x\r\n\r", ""}) {
      EXPECT_TRUE(utf8.WriteStandardOutput(part)) << part;
    }
    EXPECT_EQ(os.StandardOutput(), "\xE2\x96\xA0 Reading\n\xE2\x94\x80\xE2\x99\xAAx\n");
  }
  // The scope has ended and utf8 with it, which gives out the held CR as a glyph.
  EXPECT_TRUE(os.StandardOutput().ends_with("x\n\xE2\x99\xAA")) << "the CR held at the end";
}

}  // namespace
}  // namespace brindlex
