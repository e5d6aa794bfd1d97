// Text conversions and the translation of Win32 error codes.
#include <array>
#include <string>
#include <string_view>

#include "platform/windows/platform.h"

namespace brindlex::platform::windows {
namespace {

// The characters of code page 437 from 0x80 up; below, it is ASCII.
// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

wchar_t WideOf(unsigned char byte) {
  return byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(kUpperHalf[byte - 0x80]);
}

// The length of the UTF-8 sequence at the start of bytes and its character;
// 0 when it does not start with a whole, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view bytes, char32_t* character) {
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
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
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
    character -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
  }
}

}  // namespace

Condition ConditionOf(DWORD error, Call call) {
  // The critical errors, which Win32 reports with DOS's own codes.
  switch (error) {
    case ERROR_WRITE_PROTECT: return Condition::kWriteProtected;
    case ERROR_BAD_UNIT: return Condition::kDeviceUnavailable;
    case ERROR_NOT_READY: return Condition::kNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRONG_DISK: return Condition::kUnknownMedia;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE: return Condition::kDeviceFailure;
    case ERROR_OUT_OF_PAPER: return Condition::kOutOfPaper;
    case ERROR_WRITE_FAULT: return Condition::kWriteFault;
    default: break;
  }
  // A read or write that fails for any reason but these is an I/O error.
  if (call == Call::kRead || call == Call::kWrite) {
    switch (error) {
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION: return Condition::kLockConflict;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return call == Call::kWrite ? Condition::kDiskFull : Condition::kIoError;
      default: return Condition::kIoError;
    }
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return call == Call::kOpen ? Condition::kFileNotFound : Condition::kPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return Condition::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return Condition::kTooManyFiles;
    case ERROR_ACCESS_DENIED: return Condition::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Condition::kLockConflict;
    case ERROR_INVALID_DRIVE: return Condition::kDeviceUnavailable;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return call == Call::kCreate ? Condition::kDirectoryFull : Condition::kIoError;
    default: return Condition::kIoError;
  }
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring wide;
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

std::string Utf8FromWide(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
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
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    // A character outside the BMP is one character of the name, and one '_'.
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] < 0xE000) {
      ++at;
    }
    char byte = '_';
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
      if (static_cast<wchar_t>(kUpperHalf[i]) == c) {
        byte = static_cast<char>(0x80 + i);
        break;
      }
    }
    bytes.push_back(byte);
  }
  return bytes;
}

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
