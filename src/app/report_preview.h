// SPDX-License-Identifier: MIT
// The report as callers will see it, for --preview.
#ifndef BRINDLEX_APP_REPORT_PREVIEW_H_
#define BRINDLEX_APP_REPORT_PREVIEW_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace brindlex {

// The report's bytes, one line per report line: each CR LF pair becomes
// line_end, and every other byte its code page 437 glyph in UTF-8 (a lone
// CR or LF included), or the byte itself when `cp437` (a terminal that
// shows code page 437).
std::string PreviewText(std::string_view report, std::string_view line_end, bool cp437 = false);

// Standard output as one text in UTF-8: every byte written to it, the
// console's and the report's alike, goes out as PreviewText makes it, so a
// CR LF pair split between two writes is still one line end (a CR at the
// end of a write waits for the next one, or for the end).
class Utf8Output final : public platform::PlatformWrapper {
 public:
  Utf8Output(platform::Platform& os, std::string_view line_end)
      : PlatformWrapper(os), line_end_(line_end) {}
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;
  ~Utf8Output() override;

  bool WriteStandardOutput(std::string_view bytes) override;

 private:
  std::string line_end_;
  bool held_cr_ = false;
};

// --preview: the check and the report; redirected, all of its output in
// UTF-8 with the system's line ends (Utf8Output), at a terminal in the
// terminal's characters.
int RunPreview(platform::Platform& os);

}  // namespace brindlex

#endif  // BRINDLEX_APP_REPORT_PREVIEW_H_
