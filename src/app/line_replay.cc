// SPDX-License-Identifier: MIT
#include "app/line_replay.h"

namespace brindlex {

void LineReplay::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    switch (rules_.Take(byte)) {
      case LineRules::Step::kLineByte:
        if (byte == '\n') saw_lf_ = true;
        ++length_;
        if (line_.size() < kHeldBytes) line_.push_back(byte);
        break;
      case LineRules::Step::kDropped: break;
      case LineRules::Step::kLineEnd:
        // Counted here and not in EndLine, which EndOfData calls too: a last line without a CR
        // must not make lf_only() false.
        ++cr_line_ends_;
        EndLine();
        break;
      case LineRules::Step::kDataEnd: return;
    }
  }
}

void LineReplay::EndOfData() {
  if (rules_.EndOfData()) EndLine();
}

std::uint64_t LineReplay::line_of_last_byte() const {
  if (rules_.in_line()) return lines_ + 1;
  return lines_ == 0 ? 1 : lines_;
}

void LineReplay::EndLine() {
  ++lines_;
  last_was_detail_ = rules_.line() == LineRules::Line::kDetailLine;
  if (last_was_detail_) ++records_;
  if (rules_.line() == LineRules::Line::kMarkerLine) marker_line_ = lines_;
  // The swap reuses both buffers instead of copying up to kHeldBytes. It leaves the older line in
  // line_, so the clear below has to follow.
  last_line_.swap(line_);
  last_length_ = length_;
  line_.clear();
  length_ = 0;
}

}  // namespace brindlex
