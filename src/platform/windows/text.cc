// SPDX-License-Identifier: MIT
// Text conversions: UTF-8, UTF-16 and code page 437.
#include <optional>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "platform/windows/platform.h"

namespace brindlex::platform::windows {
namespace {

// Code page 437 has no character outside the BMP, so one byte is one UTF-16 unit.
wchar_t WideOf(unsigned char byte) {
  return static_cast<wchar_t>(cp437::Character(byte));
}

// The length of the UTF-8 sequence at the start of bytes and its character;
// 0 when it does not start with a whole, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view bytes, char32_t* character) {
  // bytes must not be empty; both callers loop only while text is left.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    *character = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
  } else {
    // A continuation byte (80 to BF) or F8 to FF cannot begin a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 96 A0 gives 2, then 0x96, then 0x25A0.
    value = (value << 6) | (next & 0x3Fu);
  }
  // Indexed by length: the smallest character that needs that many bytes. C0 80 decodes to 0,
  // below 0x80, and is refused as an overlong form.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *character = value;
  return length;
}

void AppendWide(char32_t character, std::wstring* out) {
  if (character < 0x10000) {
    out->push_back(static_cast<wchar_t>(character));
  } else {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower ten 0x200
    // give DE00.
    character -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
  }
}

}  // namespace

// A byte that starts no valid sequence becomes U+FFFD and decoding resumes at the very next byte,
// so the loop always advances and valid text after a bad byte survives. Such bytes do not come
// back through Utf8FromWide.
std::wstring WideFromUtf8(std::string_view text) {
  std::wstring wide;
  // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
  wide.reserve(text.size());
  while (!text.empty()) {
    char32_t character = 0;
    std::size_t length = DecodeUtf8(text, &character);
    if (length == 0) {
      character = 0xFFFD;
      length = 1;
    }
    AppendWide(character, &wide);
    text.remove_prefix(length);
  }
  return wide;
}

// A lone surrogate is not replaced but encoded like any other three-byte value: D83D becomes ED A0
// BD. WideFromUtf8 refuses those bytes and would give three U+FFFD for them.
std::string Utf8FromWide(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Undoes the split of AppendWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
      // U+1F600. The low half is then skipped, or it would be encoded a second time.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00u);
      ++i;
    }
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return bytes;
}

std::wstring WideFromCp437(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char byte : bytes) wide.push_back(WideOf(static_cast<unsigned char>(byte)));
  return wide;
}

std::string Cp437FromWide(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const wchar_t c = text[at];
    // A character outside the BMP is one character of the name, and one '_'.
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] < 0xE000) {
      ++at;
      bytes.push_back('_');
      continue;
    }
    // A lone surrogate gets here too and is looked up like any other unit.
    const std::optional<unsigned char> byte = cp437::ByteOf(static_cast<char16_t>(c));
    bytes.push_back(byte ? static_cast<char>(*byte) : '_');
  }
  return bytes;
}

// Differs from WideFromUtf8 only in what a bad byte becomes. Code page 437 bytes that happen to
// form a valid sequence are read as UTF-8: C4 B3 gives U+0133, while C4 C4 gives two line glyphs,
// as C4 is no continuation byte.
std::wstring ConsoleText(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t character = 0;
    std::size_t length = DecodeUtf8(bytes, &character);
    if (length == 0) {
      character = static_cast<char32_t>(WideOf(static_cast<unsigned char>(bytes[0])));
      length = 1;
    }
    AppendWide(character, &wide);
    bytes.remove_prefix(length);
  }
  return wide;
}

}  // namespace brindlex::platform::windows
