// SPDX-License-Identifier: MIT
// Code page 437, the character set of DOS text: one table of its 256
// characters, seen two ways. As text (file names, environment entries),
// bytes below 0x80 are ASCII, control bytes included. As the console shows
// it, the control bytes 0x01 to 0x1F and 0x7F are pictures (0x00 is a
// blank); from 0x20 up both views are the same.
#ifndef BRINDLEX_BASE_CP437_H_
#define BRINDLEX_BASE_CP437_H_

#include <optional>
#include <string_view>

namespace brindlex::cp437 {

// The character a byte stands for in text.
char16_t Character(unsigned char byte);

// The byte whose character in text this is; nullopt when the code page
// lacks it.
std::optional<unsigned char> ByteOf(char32_t character);

// The character the console shows for a byte, and its UTF-8 form.
char16_t Glyph(unsigned char byte);
std::string_view GlyphUtf8(unsigned char byte);

}  // namespace brindlex::cp437

#endif  // BRINDLEX_BASE_CP437_H_
