// SPDX-License-Identifier: MIT
#include "app/console_writer.h"

#include <string>

#include "base/cp437.h"

namespace brindlex {
namespace {

// Prints text to standard output while keeping in column_ where the next byte will land.
// ConsoleWrite first ends the line if the text does not fit, then takes one of two paths by form_:
// redirected text passes through with its line ends rewritten, while on a screen each byte becomes
// a glyph or a cursor move. Each path builds one string, updates column_ as it goes and sends the
// string in a single call.
constexpr int NextTabColumn(int column) {
  return ((column - 1) / 8 + 1) * 8 + 1;
}

}  // namespace

ConsoleWriter::ConsoleWriter(platform::Platform& os, ConsoleForm form, int width,
                             bool cp437_terminal)
    : os_(os), form_(form), width_(width), cp437_terminal_(cp437_terminal) {}

void ConsoleWriter::ConsoleWrite(std::string_view text) {
  const int used = column_ - 1;
  // Redirected text does not wrap, so used can pass width_. Holding room at 0 then keeps an empty
  // text from ending the line, since 0 > 0 is false.
  const int room = used > width_ ? 0 : width_ - used;
  if (static_cast<long>(text.size()) > room && column_ != 1) ConsoleEndLine();
  if (form_ == ConsoleForm::kRedirected) {
    WriteRedirected(text);
  } else {
    WriteScreen(text);
  }
}

void ConsoleWriter::ConsoleEndLine() {
  os_.WriteStandardOutput("\r\n");
  column_ = 1;
}

void ConsoleWriter::WriteRedirected(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x0A || byte == 0x0D) {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
    if (byte == 0x09) {
      column_ = NextTabColumn(column_);
    } else if (byte >= 0x0A && byte <= 0x0D) {
      column_ = 1;
    } else {
      ++column_;
    }
  }
  os_.WriteStandardOutput(out);
}

void ConsoleWriter::AppendGlyph(unsigned char byte, std::string& out) const {
  // Control bytes and 0x7F go out as UTF-8 glyphs even on a code page 437 terminal, which would
  // otherwise act on them instead of showing them.
  if (cp437_terminal_ && byte >= 0x20 && byte != 0x7F) {
    out.push_back(static_cast<char>(byte));
  } else {
    out += cp437::GlyphUtf8(byte);
  }
}

void ConsoleWriter::WriteScreen(std::string_view text) {
  std::string out;
  for (const char c : text) ScreenByte(static_cast<unsigned char>(c), out);
  os_.WriteStandardOutput(out);
}

void ConsoleWriter::NewRow(std::string& out) {
  out += "\r\n";
  column_ = 1;
}

void ConsoleWriter::ScreenByte(unsigned char byte, std::string& out) {
  switch (byte) {
    case 0x07: out.push_back('\a'); break;
    case 0x09: {
      const int target = NextTabColumn(column_);
      // At width 10, a tab in column 10 aims at 17 and starts a new row; from column 2 it aims at
      // 9, a move of 7.
      if (target > width_) {
        NewRow(out);
      } else {
        out += "\x1b[" + std::to_string(target - column_) + "C";
        column_ = target;
      }
      break;
    }
    case 0x0A:
    case 0x0D: NewRow(out); break;
    case 0x0B:
      out += "\x1b[H";
      column_ = 1;
      break;
    case 0x0C:
      out += "\x1b[2J\x1b[H";
      column_ = 1;
      break;
    case 0x1C:
      if (column_ < width_) {
        out += "\x1b[C";
        ++column_;
      }
      break;
    case 0x1D:
      if (column_ > 1) {
        out += "\x1b[D";
        --column_;
      }
      break;
    case 0x1E: out += "\x1b[A"; break;
    case 0x1F: out += "\x1b[B"; break;
    default:
      // A byte that would stand beyond the last column starts the next row.
      if (column_ > width_) NewRow(out);
      AppendGlyph(byte, out);
      ++column_;
      break;
  }
}

}  // namespace brindlex
