#include "app/line_replay.h"

namespace brindlex {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kMarker = "CALLER #";

}  // namespace

void LineReplay::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (after_line_end_) {
      after_line_end_ = false;
      if (byte == kLf) continue;
    }
    if (byte == kCr && !after_lf_) {
      EndLine();
      ++cr_line_ends_;
      after_line_end_ = true;
      continue;
    }
    in_line_ = true;
    after_lf_ = byte == kLf;
    if (byte == '\0') continue;
    if (byte == kLf) saw_lf_ = true;
    ++length_;
    if (line_.size() < kHeldBytes) line_.push_back(byte);
  }
}

void LineReplay::EndOfData() {
  if (in_line_) EndLine();
  after_line_end_ = false;
}

std::uint64_t LineReplay::line_of_last_byte() const {
  if (in_line_) return lines_ + 1;
  return lines_ == 0 ? 1 : lines_;
}

void LineReplay::EndLine() {
  ++lines_;
  if (awaiting_detail_) {
    awaiting_detail_ = false;
    last_was_detail_ = true;
    ++records_;
  } else {
    last_was_detail_ = false;
    if (line_.starts_with(kMarker)) {
      awaiting_detail_ = true;
      marker_line_ = lines_;
    }
  }
  last_line_.swap(line_);
  last_length_ = length_;
  line_.clear();
  length_ = 0;
  in_line_ = false;
  after_lf_ = false;
}

}  // namespace brindlex
