// SPDX-License-Identifier: MIT
// LineReader: the lines of a channel opened for reading, by the line rules
// of the caller log (log/line_rules.h, which the tests and the fuzz targets
// hold it to), with the marks of each block made once as it arrives.
//
// Every line is read by one rule (ReadWhole). The common lines of a block
// without a NUL are read in place instead, from the block's marks: a line
// that lies whole in the block, or a run of lines none of which can be a
// marker line, is taken without a walk of its bytes.
#ifndef BRINDLEX_LOG_LINE_READER_H_
#define BRINDLEX_LOG_LINE_READER_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/block_marks.h"
#include "log/line_rules.h"
#include "runtime/byte_source.h"
#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/text_memory.h"

namespace brindlex {

class LineReader final : private BlockObserver {
 public:
  // Reads the channel from its position, which is the start of a line. The
  // reader must be the only one to take bytes from the channel while it
  // lives. Errors are raised at `site`.
  LineReader(TextMemory& memory, FileChannel& channel, BlockKernel kernel = FastestBlockKernel(),
             CallSite site = CallSite());
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The scan's end test, where the next line would start: true when no byte
  // of data remains. On a channel with the character-device mark a 0x1A
  // there is taken, and the data have ended (as Ctrl+Z ends a log typed at a
  // terminal); anywhere else it is an ordinary byte there. Consumes nothing
  // else.
  bool AtEnd() {
    if (NoByteLeft()) return true;
    return device_ && input_.NextByte() == kEndOfFileByte && TakeDeviceEnd();
  }

  // The next line, without its line end: in place in the buffer, or in the
  // reader's own storage; valid until the next read. Raises 62 when no byte
  // of data remains, 14 when the line does not fit in text memory (checked
  // before every refill and once the line is complete).
  std::string_view ReadLine() {
    // In place: a line that lies whole in a block without a NUL, ended by a
    // CR that follows no LF and is not the block's last byte (so the look at
    // the byte after it needs no read). Such a line is shorter than a block,
    // so its room is checked as the rule checks it, once, at its end. (Once
    // the data have ended the marks are stale and the limit is 0.)
    const std::size_t start = input_.next();
    const std::size_t cr = InPlaceLineEnd(start);
    if (cr != kNone) {
      memory_.Require(2 * (cr - start), site_);
      input_.TakeTo(AfterLineEnd(cr));
      return {input_.bytes() + start, cr - start};
    }
    return ReadLineByRule();
  }

  // Reads lines, each only measured, up to and including the first marker
  // line, and then its detail line, which it gives (then true; valid until
  // the next read), or up to a line that is not a marker line (then false);
  // each line is read as ReadLine reads it. REQUIRES: !AtEnd().
  bool SkipToRecord(std::string_view& detail);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The first set bit at or after `from` in the block, or, when there is
  // none, a position at or past the end of the block's data.
  // REQUIRES: from <= kDiskBufferSize.
  static std::size_t BitAtOrPast(const BlockMarks::Bits& bits, std::size_t from) {
    std::size_t word = from / BlockMarks::kWordBits;
    std::uint64_t left = bits[word] >> (from % BlockMarks::kWordBits);
    std::size_t at = from;
    if (left == 0) {
      do {
        left = bits[++word];
      } while (left == 0);
      at = word * BlockMarks::kWordBits;
    }
    return at + static_cast<std::size_t>(std::countr_zero(left));
  }
  // The same, or kNone. REQUIRES: from <= kDiskBufferSize.
  static std::size_t FirstBitFrom(const BlockMarks::Bits& bits, std::size_t from) {
    const std::size_t at = BitAtOrPast(bits, from);
    return at < kDiskBufferSize ? at : kNone;
  }

  static constexpr char kEndOfFileByte = '\x1A';

  // True when no byte of data remains; consumes nothing. Inside a line, and
  // where a detail line starts, this is the end test.
  bool NoByteLeft() { return input_.Exhausted() && !Fill(); }
  // Takes the 0x1A at the position of a character device: the data end.
  bool TakeDeviceEnd();
  bool SeeBlock(const char* data, std::size_t n) override;
  // Refills the empty buffer through SeeBlock; false at the end of the data.
  bool Fill();
  // The first CR at or after `from`, or kNone. REQUIRES: from <= kDiskBufferSize.
  std::size_t NextCr(std::size_t from) const { return FirstBitFrom(marks_.cr, from); }
  // The last CR at or after `from` and before `end`, or kNone.
  std::size_t LastCr(std::size_t from, std::size_t end) const;
  // The first "C" at or after `from`, or kNone. REQUIRES: from <= kDiskBufferSize.
  std::size_t NextC(std::size_t from) const;
  // True when the CR at `cr` ends the line that starts at `line_start`: no
  // LF of that line stands right before it.
  static bool EndsLine(const char* bytes, std::size_t cr, std::size_t line_start) {
    return cr == line_start || bytes[cr - 1] != '\n';
  }
  // The CR that ends the line at `start` when ReadLine may take that line in
  // place, else kNone.
  std::size_t InPlaceLineEnd(std::size_t start) const {
    const std::size_t cr = BitAtOrPast(marks_.cr, start);
    return input_.HasByteAfter(cr) && !by_rule_ && EndsLine(input_.bytes(), cr, start) ? cr : kNone;
  }
  // The offset after the line end of the CR at `cr`: an LF after it goes too.
  std::size_t AfterLineEnd(std::size_t cr) const {
    return input_.At(cr + 1) == '\n' ? cr + 2 : cr + 1;
  }
  // ReadLine of a line that the fast way does not take.
  std::string_view ReadLineByRule();
  // The same for a line at a position below the limit whose first CR at or
  // after the position, as the marks give it, is at `cr_at_or_past` (a
  // position past the block's data when there is none).
  std::string_view ReadLineByRule(std::size_t cr_at_or_past);
  // The rest of ReadLineByRule, for a line of which the first `taken` bytes
  // stand in edge_line_: the rule goes on with it from the position.
  [[gnu::noinline]] std::string_view ReadLineWhole(std::size_t taken);
  // The one line rule, from the position on, for a line that holds `line`
  // so far (its last byte an LF when after_lf is set). REQUIRES: !NoByteLeft()
  // for a line that holds nothing yet.
  template <typename Line>
  void ReadWhole(Line& line, bool after_lf = false);
  // Where a walk of the block's marks from a line start stops.
  struct Walk {
    enum class Stop {
      kMarkerLine,  // a marker line, whose 8 bytes lie in the block, starts at `at`
      kByRule,      // the marks cannot settle the line at `at`: the rule reads it
      kGoesOn,      // the line at `at` is no marker line and goes on past the block
      kBlockDone,   // the lines up to the block's end are taken; `at` is the limit
    };
    Stop stop;
    std::size_t at;
  };
  // From `start`, a line start below the limit, to the next marker line's
  // start, or to where the marks stop settling the lines.
  Walk WalkToMarkerLine(std::size_t start) const;
  // The same, when no marker line starts after `start` in the block.
  Walk WalkToBlockEnd(std::size_t start) const;
  // The detail line at `line`, which the marks cannot settle, by the rule;
  // its first CR at or after it, as the marks give it, is at `cr_at_or_past`.
  [[gnu::noinline]] std::string_view DetailLineByRule(std::size_t line, std::size_t cr_at_or_past);
  // SkipToRecord from the marker line at `start`.
  bool TakeRecordAt(std::size_t start, std::string_view& detail);
  // SkipToRecord of one line by the rule, measured only, and, when it is a
  // marker line, its detail line.
  bool SkipToRecordByRule(std::string_view& detail);
  // Takes the rest of the line from `start`, no marker line, which goes on
  // past the block; true when the reader then stands at a line start in a
  // block that holds more data.
  bool TakeLineGoingOn(std::size_t start);

  TextMemory& memory_;
  InputBlock input_;
  BlockKernel kernel_;
  CallSite site_;
  bool device_;  // the channel has the character-device mark
  BlockMarks marks_;
  bool alarm_ = false;  // the kernel saw a NUL or 0x1A in the block now buffered, perhaps
  // The lines of the block are read by the rule alone: its data hold a NUL
  // byte, or it is a character device's one byte.
  bool by_rule_ = false;
  std::string line_;                                   // lines that do not lie whole in the buffer
  std::array<char, 2 * kDiskBufferSize> edge_line_{};  // a line over one block edge
};

}  // namespace brindlex

#endif  // BRINDLEX_LOG_LINE_READER_H_
