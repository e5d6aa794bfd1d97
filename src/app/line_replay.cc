// SPDX-License-Identifier: MIT
#include "app/line_replay.h"

#include <algorithm>

namespace brindlex {

// Splits bytes already read into lines and counts lines and records, with rules_ deciding what
// each byte means. LineWatch keeps one LineReplay per channel number and feeds it each block that
// a refill replaces. Its queries work on a copy, to which they add the bytes still in the
// channel's buffer, so asking leaves the stored state as it was.
void LineReplay::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    switch (rules_.Take(byte)) {
      case LineRules::Step::kLineByte:
        if (byte == '\n') saw_lf_ = true;
        ++length_;
        // length_ goes on counting past kHeldBytes, so a long line keeps its true length although
        // only its start is held.
        if (line_.size() < kHeldBytes) line_.push_back(byte);
        break;
      case LineRules::Step::kDropped: break;
      case LineRules::Step::kLineEnd:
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
  // With 5 lines ended and a sixth begun the answer is 6, and it stays 6 once that line ends.
  if (rules_.in_line()) return lines_ + 1;
  return lines_ == 0 ? 1 : lines_;
}

void LineReplay::EndLine() {
  ++lines_;
  last_was_detail_ = rules_.line() == LineRules::Line::kDetailLine;
  if (last_was_detail_) ++records_;
  if (rules_.line() == LineRules::Line::kMarkerLine) marker_line_ = lines_;
  // The swap hands over the text without copying it; line_ then holds the older line and must be
  // cleared.
  last_line_.swap(line_);
  last_length_ = length_;
  line_.clear();
  length_ = 0;
}

void LineWatch::Opened(const FileChannel& channel) {
  watched_[channel.number] = Watched{
      LineReplay(channel.character_device ? LogSource::kCharacterDevice : LogSource::kFile), {}};
}

void LineWatch::Replaced(const FileChannel& channel, std::string_view block) {
  Watched& watched = watched_[channel.number];
  watched.replay.Feed(block);
  KeepFirst(watched.first, block);
}

LineReplay LineWatch::LinesSoFar(const FileChannel& channel) const {
  const auto found = watched_.find(channel.number);
  if (found == watched_.end()) return {};
  LineReplay replay = found->second.replay;
  replay.Feed(TakenOfBuffer(channel));
  return replay;
}

std::string LineWatch::FirstBytes(const FileChannel& channel) const {
  const auto found = watched_.find(channel.number);
  if (found == watched_.end()) return {};
  std::string first = found->second.first;
  KeepFirst(first, FetchedOfBuffer(channel));
  return first;
}

void LineWatch::KeepFirst(std::string& first, std::string_view bytes) {
  if (first.size() >= kFirstBytes) return;
  first.append(bytes.substr(0, kFirstBytes - first.size()));
}

}  // namespace brindlex
