// SPDX-License-Identifier: MIT
#include "app/report_preview.h"

#include "app/check_run.h"
#include "base/cp437.h"

namespace brindlex {

// Converts report bytes to preview text and picks the route for it: a terminal gets the platform
// as it is, while redirected output goes through a wrapper that carries an undecided CR from one
// write to the next.
std::string PreviewText(std::string_view report, std::string_view line_end, bool cp437) {
  std::string text;
  text.reserve(report.size() * 2);
  for (std::size_t at = 0; at < report.size(); ++at) {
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

Utf8Output::~Utf8Output() {
  // No LF can follow any more, so the CR goes out as a glyph.
  if (held_cr_) PlatformWrapper::WriteStandardOutput(PreviewText("\r", line_end_));
}

bool Utf8Output::WriteStandardOutput(std::string_view bytes) {
  std::string pending = held_cr_ ? "\r" : "";
  pending += bytes;
  // After "a\r" only "a" goes out; a following "\nb" is then converted as "\r\nb".
  held_cr_ = pending.ends_with('\r');
  if (held_cr_) pending.pop_back();
  if (pending.empty()) return true;
  return PlatformWrapper::WriteStandardOutput(PreviewText(pending, line_end_));
}

int RunPreview(platform::Platform& os) {
  if (os.IsTerminal(platform::StandardStream::kOutput)) return RunCheck(os, CheckMode::kPreview);
  Utf8Output utf8(os, os.Conventions().line_end);
  return RunCheck(utf8, CheckMode::kPreview);
}

}  // namespace brindlex
