// SPDX-License-Identifier: MIT
#include "log/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::size_t kMarkerLength = kMarker.size();
constexpr std::size_t kWordBits = BlockMarks::kWordBits;

// A line fails for want of memory long before it could outgrow a text.
static_assert(TextMemory::kCapacity / 2 < kMaxTextLength);

// The whole line, as ReadLine returns it.
class WholeLine {
 public:
  explicit WholeLine(std::string& bytes) : bytes_(bytes) { bytes_.clear(); }
  void Append(std::string_view piece) { bytes_.append(piece); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string& bytes_;
};

// A line that is only measured: its length and its first bytes, enough for
// the marker test.
class MeasuredLine {
 public:
  MeasuredLine() = default;
  // A line of that many bytes known not to be a marker line.
  explicit MeasuredLine(std::size_t size) : size_(size) {}
  void Append(std::string_view piece) {
    if (size_ < kMarkerLength) {
      if (piece.size() >= kMarkerLength) {
        std::memcpy(head_ + size_, piece.data(), kMarkerLength);
      } else {
        for (std::size_t i = 0; i < piece.size() && size_ + i < kMarkerLength; ++i) {
          head_[size_ + i] = piece[i];
        }
      }
    }
    size_ += piece.size();
  }
  std::size_t size() const { return size_; }
  std::string_view head() const { return {head_, std::min(size_, kMarkerLength)}; }

 private:
  // The first 8 bytes and room for a copy of 8 more that is never read.
  char head_[2 * kMarkerLength] = {};
  std::size_t size_ = 0;
};

// Appends a run of bytes that holds no line end, without its NUL bytes.
template <typename Line>
void AppendWithoutNul(Line& line, std::string_view bytes) {
  while (!bytes.empty()) {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr) {
      line.Append(bytes);
      return;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
    line.Append(bytes.substr(0, at));
    bytes.remove_prefix(at + 1);
  }
}

// Appends a run of bytes that holds no line end; NUL bytes are dropped.
template <typename Line>
inline void AppendDroppingNul(bool holds_nul, Line& line, std::string_view bytes) {
  if (holds_nul) {
    AppendWithoutNul(line, bytes);
  } else {
    line.Append(bytes);
  }
}

// True when the 8 bytes at `bytes` are the marker.
bool IsMarkerAt(const char* bytes) {
  return std::memcmp(bytes, kMarker.data(), kMarkerLength) == 0;
}

}  // namespace

LineReader::LineReader(TextMemory& memory, FileChannel& channel, BlockKernel kernel, CallSite site)
    : memory_(memory),
      input_(channel),
      // A character device's one-byte buffer is no block for a vector kernel.
      kernel_(input_.capacity() == kDiskBufferSize ? kernel : PortableBlockKernel()),
      site_(site),
      device_(input_.character_device()) {
  by_rule_ = device_;
  // The block already buffered is marked up to where its data end.
  if (!input_.Exhausted() && SeeBlock(input_.bytes(), input_.end())) {
    by_rule_ = by_rule_ || std::memchr(input_.bytes(), '\0', input_.end()) != nullptr;
  }
}

bool LineReader::TakeDeviceEnd() {
  input_.TakeAsDataEnd();
  return true;
}

bool LineReader::SeeBlock(const char* data, std::size_t n) {
  alarm_ = kernel_(data, n, marks_);
  return alarm_;
}

bool LineReader::Fill() {
  if (!input_.Refill(*this, site_)) return false;
  by_rule_ = device_;
  if (alarm_) {
    // A 0x1A may have ended the data inside the block.
    if (input_.DataEndInside()) {
      ClearMarksFrom(input_.end(), marks_);
    }
    by_rule_ = by_rule_ || std::memchr(input_.bytes(), '\0', input_.end()) != nullptr;
  }
  return true;
}

std::size_t LineReader::NextC(std::size_t from) const {
  return FirstBitFrom(marks_.c, from);
}

std::size_t LineReader::LastCr(std::size_t from, std::size_t end) const {
  if (end <= from) return kNone;
  const std::size_t first_word = from / kWordBits;
  for (std::size_t word = (end - 1) / kWordBits + 1; word-- > first_word;) {
    std::uint64_t bits = marks_.cr[word];
    if (word == first_word) bits &= ~std::uint64_t{0} << (from % kWordBits);
    if (word == (end - 1) / kWordBits && end % kWordBits != 0) {
      bits &= (std::uint64_t{1} << (end % kWordBits)) - 1;
    }
    if (bits != 0) {
      return word * kWordBits + kWordBits - 1 - static_cast<std::size_t>(std::countl_zero(bits));
    }
  }
  return kNone;
}

// A CR whose byte before it in the file is an LF of the line is an ordinary
// byte; a NUL between them, though dropped, still separates them. The room
// for the line is checked before every refill of the buffer and when the line
// is complete, before the look at the byte after its CR, so a line too long
// for text memory fails with 14 before anything further is read.
template <typename Line>
void LineReader::ReadWhole(Line& line, bool after_lf) {
  for (;;) {
    memory_.Require(2 * line.size(), site_);
    if (NoByteLeft()) return;  // the data end in the middle of the line
    const std::string_view data = input_.Untaken();
    if (after_lf && data.front() == kCr) {
      line.Append(data.substr(0, 1));
      input_.TakeNext();
      after_lf = false;
      continue;
    }
    const std::size_t cr = NextCr(input_.next());
    if (cr == kNone) {
      AppendDroppingNul(by_rule_, line, data);
      input_.TakeRest();
      after_lf = data.back() == kLf;
      continue;
    }
    const std::size_t at = cr - input_.next();
    AppendDroppingNul(by_rule_, line, data.substr(0, at));
    input_.TakeTo(cr + 1);
    if (at > 0 && data[at - 1] == kLf) {
      line.Append(data.substr(at, 1));
      after_lf = false;
      continue;
    }
    memory_.Require(2 * line.size(), site_);
    if (!NoByteLeft() && input_.NextByte() == kLf) input_.TakeNext();
    return;
  }
}

std::string_view LineReader::DetailLineByRule(std::size_t line, std::size_t cr_at_or_past) {
  input_.TakeTo(line);
  return line < input_.end() ? ReadLineByRule(cr_at_or_past) : ReadLine();
}

bool LineReader::SkipToRecordByRule(std::string_view& detail) {
  MeasuredLine line;
  ReadWhole(line);
  if (!IsMarkerLine(line.head())) return false;
  detail = ReadLine();
  return true;
}

// A line that goes on past a block without a NUL whose last byte is no LF
// is taken as the rule takes it, without the rule's walk, when the CR that
// ends it in the next block follows no LF and is not that block's last byte;
// otherwise the rule goes on with the line from where it stands.
std::string_view LineReader::ReadLineByRule() {
  if (NoByteLeft()) Raise(ErrorCode::kInputPastEndOfFile, site_);
  return ReadLineByRule(BitAtOrPast(marks_.cr, input_.next()));
}

std::string_view LineReader::ReadLineByRule(std::size_t cr_at_or_past) {
  const char* const bytes = input_.bytes();
  const std::size_t start = input_.next();
  if (by_rule_ || cr_at_or_past < kDiskBufferSize || input_.LastByte() == kLf) {
    return ReadLineWhole(0);
  }
  // A line over one block edge is put together in edge_line_, which holds
  // any two pieces of blocks.
  const std::size_t first = input_.end() - start;
  std::memcpy(edge_line_.data(), bytes + start, first);
  input_.TakeRest();
  memory_.Require(2 * first, site_);
  if (NoByteLeft()) return {edge_line_.data(), first};
  const std::size_t cr = InPlaceLineEnd(0);
  if (cr == kNone) return ReadLineWhole(first);
  std::memcpy(edge_line_.data() + first, input_.bytes(), cr);
  memory_.Require(2 * (first + cr), site_);
  input_.TakeTo(AfterLineEnd(cr));
  return {edge_line_.data(), first + cr};
}

std::string_view LineReader::ReadLineWhole(std::size_t taken) {
  WholeLine line(line_);
  line.Append({edge_line_.data(), taken});
  ReadWhole(line);
  return line_;
}

// The lines of a block up to its next marker line are taken without a walk
// of their bytes, from the block's marks; whatever the marks cannot settle (a
// NUL, an LF before a CR, a line that goes on into the next block) is read by
// the rule, one line, from that line's start. With twice a block free in text
// memory none of the lines that lie whole in the block can fail for room.
bool LineReader::SkipToRecord(std::string_view& detail) {
  for (;;) {
    if (by_rule_ || memory_.Free() < 2 * kDiskBufferSize) return SkipToRecordByRule(detail);
    const Walk walk = WalkToMarkerLine(input_.next());
    if (walk.stop == Walk::Stop::kMarkerLine) return TakeRecordAt(walk.at, detail);
    if (walk.stop == Walk::Stop::kGoesOn) {
      if (!TakeLineGoingOn(walk.at)) return false;
      continue;
    }
    input_.TakeTo(walk.at);
    return walk.stop == Walk::Stop::kByRule && SkipToRecordByRule(detail);
  }
}

// A marker line starts with "C", so only the "C"s of the block's marks need a
// look. A "C" after `start` starts a line when the CR right before it, or
// before an LF right before it, ends a line, which it does unless an LF
// stands right before that CR. `start` is a line start at or before the line
// of that CR, so "right before" never looks past `start`, and a CR at
// `start` with an LF before it is left to the rule.
LineReader::Walk LineReader::WalkToMarkerLine(std::size_t start) const {
  const char* const bytes = input_.bytes();
  const std::size_t limit = input_.end();
  if (bytes[start] == 'C') {
    if (start + kMarkerLength > limit) return {Walk::Stop::kByRule, start};
    if (IsMarkerAt(bytes + start)) return {Walk::Stop::kMarkerLine, start};
  }
  for (std::size_t next = BitAtOrPast(marks_.c, start + 1); next < limit;
       next = BitAtOrPast(marks_.c, next + 1)) {
    // A "C" that begins "CALLER #", or may, when the block ends before its 8 bytes.
    if (next + kMarkerLength <= limit && !IsMarkerAt(bytes + next)) continue;
    std::size_t cr = next - 1;
    if (bytes[cr] != kCr) {
      if (bytes[cr] != kLf || next < start + 2 || bytes[next - 2] != kCr) continue;
      cr = next - 2;
    }
    if (!EndsLine(bytes, cr, start)) return {Walk::Stop::kByRule, start};
    return {next + kMarkerLength > limit ? Walk::Stop::kByRule : Walk::Stop::kMarkerLine, next};
  }
  return WalkToBlockEnd(start);
}

// No marker line starts after `start` in the block: its lines are taken up to
// the last CR, when that ends a line and is not the block's last byte (the
// look at the byte after it would need a read).
LineReader::Walk LineReader::WalkToBlockEnd(std::size_t start) const {
  const char* const bytes = input_.bytes();
  const std::size_t limit = input_.end();
  const std::size_t last = LastCr(start, limit);
  if (last == kNone) return {Walk::Stop::kGoesOn, start};
  if (!EndsLine(bytes, last, start)) return {Walk::Stop::kByRule, start};
  if (last + 1 == limit) {
    // The rule reads the line that this CR ends, from its start.
    const std::size_t before = LastCr(start, last);
    return {Walk::Stop::kByRule,
            before != kNone && EndsLine(bytes, before, start) ? AfterLineEnd(before) : start};
  }
  const std::size_t after = AfterLineEnd(last);
  return {after == limit ? Walk::Stop::kBlockDone : Walk::Stop::kGoesOn, after};
}

// The marker line at `start` and its detail line, in place when each lies
// whole in the block (the detail line's room then needs no check: it is
// shorter than a block); its CR is the next one. Otherwise the rule reads on
// from the line that the marks cannot settle.
bool LineReader::TakeRecordAt(std::size_t start, std::string_view& detail) {
  const char* const bytes = input_.bytes();
  const std::size_t limit = input_.end();
  const std::size_t cr = BitAtOrPast(marks_.cr, start + kMarkerLength);
  if (cr + 1 >= limit || !EndsLine(bytes, cr, start)) {
    input_.TakeTo(start);
    return SkipToRecordByRule(detail);
  }
  const std::size_t line = AfterLineEnd(cr);
  const std::size_t line_cr = BitAtOrPast(marks_.cr, cr + 1);
  if (line_cr + 1 < limit && EndsLine(bytes, line_cr, line)) {
    input_.TakeTo(AfterLineEnd(line_cr));
    detail = {bytes + line, line_cr - line};
  } else {
    detail = DetailLineByRule(line, line_cr);
  }
  return true;
}

// As the rule reads it: the room is checked before each refill and at the
// line's end; whatever the marks cannot settle goes to the rule, which goes
// on with the line from where it stands.
bool LineReader::TakeLineGoingOn(std::size_t start) {
  std::size_t length = input_.end() - start;
  bool after_lf = input_.LastByte() == kLf;
  input_.TakeRest();
  for (;;) {
    memory_.Require(2 * length, site_);
    if (!Fill()) return false;
    const char* const bytes = input_.bytes();
    const std::size_t cr = NextCr(0);
    if (by_rule_ || (after_lf && bytes[0] == kCr) || (cr != kNone && !EndsLine(bytes, cr, 0))) {
      MeasuredLine line(length);
      ReadWhole(line, after_lf);
      return false;
    }
    if (cr == kNone) {
      length += input_.end();
      after_lf = input_.LastByte() == kLf;
      input_.TakeRest();
      continue;
    }
    length += cr;
    memory_.Require(2 * length, site_);
    input_.TakeTo(cr + 1);
    if (!input_.HasByteAfter(cr)) {
      if (!NoByteLeft() && input_.NextByte() == kLf) input_.TakeNext();
      return false;
    }
    if (bytes[cr + 1] == kLf) input_.TakeNext();
    return !input_.Exhausted();
  }
}

}  // namespace brindlex
