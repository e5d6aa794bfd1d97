// SPDX-License-Identifier: MIT
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace brindlex::cp437 {
namespace {

// The two views are one table: the same character from 0x20 up but at 0x7F,
// and ASCII's own control bytes as text where the console shows pictures.
TEST(Cp437Test, TextAndConsoleAgreeWhereTheyShould) {
  for (int b = 0; b <= 0xFF; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (b < 0x20 || b == 0x7F) {
      EXPECT_EQ(Character(byte), static_cast<char16_t>(b)) << b;
      EXPECT_NE(Glyph(byte), Character(byte)) << b;
    } else {
      EXPECT_EQ(Glyph(byte), Character(byte)) << b;
    }
    if (b >= 0x80) {
      EXPECT_GE(Character(byte), 0xA0) << b;
    }
  }
  struct Case {
    unsigned char byte;
    char16_t glyph;
    std::string utf8;
  } const cases[] = {
      {0x00, u' ', " "},      {0x01, u'\u263A', "☺"},
      {0x1B, u'\u2190', "←"}, {0x41, u'A', "A"},
      {0x7F, u'\u2302', "⌂"}, {0x80, u'\u00C7', "Ç"},
      {0xB3, u'\u2502', "│"}, {0xE1, u'\u00DF', "ß"},
      {0xFE, u'\u25A0', "■"}, {0xFF, u'\u00A0', "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Glyph(c.byte), c.glyph) << int{c.byte};
    EXPECT_EQ(std::string(GlyphUtf8(c.byte)), c.utf8) << int{c.byte};
  }
}

TEST(Cp437Test, EveryByteIsFoundAgainFromItsCharacter) {
  for (int b = 0; b <= 0xFF; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(ByteOf(Character(byte)), byte) << b;
  }
  EXPECT_EQ(ByteOf(U'\u4E2D'), std::nullopt) << "a character the code page lacks";
  EXPECT_EQ(ByteOf(U'\u263A'), std::nullopt) << "a picture is no character of text";
}

}  // namespace
}  // namespace brindlex::cp437
