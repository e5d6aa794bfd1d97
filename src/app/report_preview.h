// SPDX-License-Identifier: MIT
// The report as callers will see it, for --preview.
#ifndef BRINDLEX_APP_REPORT_PREVIEW_H_
#define BRINDLEX_APP_REPORT_PREVIEW_H_

#include <string>
#include <string_view>

namespace brindlex {

// The report's bytes, one line per report line: each CR LF pair becomes
// line_end, and every other byte its code page 437 glyph in UTF-8 (a lone
// CR or LF included), or the byte itself when `cp437` (a terminal that
// shows code page 437).
std::string PreviewText(std::string_view report, std::string_view line_end, bool cp437 = false);

}  // namespace brindlex

#endif  // BRINDLEX_APP_REPORT_PREVIEW_H_
