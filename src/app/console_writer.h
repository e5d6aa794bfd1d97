// SPDX-License-Identifier: MIT
// The console writer: progress text at the current column with the fit rule,
// on a terminal or on redirected standard output.
#ifndef BRINDLEX_APP_CONSOLE_WRITER_H_
#define BRINDLEX_APP_CONSOLE_WRITER_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "runtime/run_context.h"

namespace brindlex {

enum class ConsoleForm {
  kRedirected,  // bytes unchanged, 0x0A and 0x0D as CR LF, no wrapping
  kScreen,      // a terminal: glyphs, control bytes acting, wrapping at the width
};

class ConsoleWriter : public ConsoleOutput {
 public:
  // `width` is the console's column count; `cp437_terminal` says that the
  // terminal takes code page 437 bytes as they are (else UTF-8).
  ConsoleWriter(platform::Platform& os, ConsoleForm form, int width, bool cp437_terminal = false);

  // Writes the text at the current column. When it is longer than the room
  // left on a line that is not empty, the line is ended first.
  void ConsoleWrite(std::string_view text) override;
  // Ends the current line; the column becomes 1.
  void ConsoleEndLine() override;

  // The column the next byte goes to (1 is the first).
  int column() const { return column_; }

 private:
  void WriteRedirected(std::string_view text);
  void WriteScreen(std::string_view text);
  // One byte of WriteScreen: a control byte's move, or a glyph.
  void ScreenByte(unsigned char byte, std::string& out);
  // Ends the row: the next byte stands in the first column.
  void NewRow(std::string& out);
  void AppendGlyph(unsigned char byte, std::string& out) const;

  platform::Platform& os_;
  ConsoleForm form_;
  int width_;
  bool cp437_terminal_;
  int column_ = 1;
};

}  // namespace brindlex

#endif  // BRINDLEX_APP_CONSOLE_WRITER_H_
