// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/platform.h"

namespace brindlex::platform::windows {
namespace {

TEST(WindowsTextTest, CodePage437AndUtf16) {
  const std::string all_high = [] {
    std::string bytes;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
  }();
  EXPECT_EQ(Cp437FromWide(WideFromCp437(all_high)), all_high);
  EXPECT_EQ(WideFromCp437("A\xFE\xC4"), L"A\u25A0\u2500");
  EXPECT_EQ(Cp437FromWide(L"caf\u00E9 \u4E2D"), "caf\x82 _") << "a character 437 lacks is '_'";
  EXPECT_EQ(Cp437FromWide(L"a\U0001F600\U0001F600b"), "a__b") << "a surrogate pair is one '_'";
  EXPECT_EQ(Cp437FromWide(std::wstring{L'a', wchar_t{0xD83D}, L'b', wchar_t{0xDE00}}), "a_b_")
      << "a lone surrogate is a character of its own";
  // Covers a three-byte sequence and a four-byte one, which passes through a surrogate pair on the
  // way.
  EXPECT_EQ(Utf8FromWide(WideFromUtf8("\xE2\x96\xA0 \xF0\x9F\x98\x80")),
            "\xE2\x96\xA0 \xF0\x9F\x98\x80");
  // The console's text: UTF-8 where it is, code page 437 for a stray byte.
  EXPECT_EQ(ConsoleText("\xE2\x94\x80\xFE\r\n"), L"\u2500\u25A0\r\n");
}

}  // namespace
}  // namespace brindlex::platform::windows
