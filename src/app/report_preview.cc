// SPDX-License-Identifier: MIT
#include "app/report_preview.h"

#include "base/cp437.h"

namespace brindlex {

std::string PreviewText(std::string_view report, std::string_view line_end, bool cp437) {
  std::string text;
  // Only a starting size: a glyph such as 0xFE takes three bytes in UTF-8.
  text.reserve(report.size() * 2);
  for (std::size_t at = 0; at < report.size(); ++at) {
    // A CR as the last byte has no successor to test and is shown as a glyph.
    if (report[at] == '\r' && at + 1 < report.size() && report[at + 1] == '\n') {
      text += line_end;
      ++at;
    } else if (cp437) {
      text += report[at];
    } else {
      text += cp437::GlyphUtf8(static_cast<unsigned char>(report[at]));
    }
  }
  return text;
}

}  // namespace brindlex
