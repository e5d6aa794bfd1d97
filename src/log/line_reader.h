// LineReader: the lines of a channel opened for reading, by the line rules
// of the caller log, with the marks of each block made once as it arrives.
//
// Every line is read by one rule (ReadWhole). The common lines of a block
// without a NUL are read in place instead, from the block's marks: a line
// that lies whole in the block, or a run of lines none of which can be a
// marker line, is taken without a walk of its bytes.
#ifndef BRINDLEX_LOG_LINE_READER_H_
#define BRINDLEX_LOG_LINE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "log/block_marks.h"
#include "runtime/byte_source.h"
#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/text_memory.h"

namespace brindlex {

inline constexpr std::string_view kMarker = "CALLER #";

// The marker test: the first 8 bytes of the line are exactly "CALLER #".
bool IsMarkerLine(std::string_view line);

class LineReader final : private BlockObserver {
 public:
  // Reads the channel from its position, which is the start of a line. The
  // reader must be the only one to take bytes from the channel while it
  // lives. Errors are raised at `site`.
  LineReader(TextMemory& memory, FileChannel& channel, BlockKernel kernel = FastestBlockKernel(),
             CallSite site = CallSite());
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte of data remains; consumes nothing.
  bool AtEnd() { return channel_.position >= channel_.limit && !Fill(); }

  // The next line, without its line end: in place in the buffer, or in the
  // reader's own storage; valid until the next read. Raises 62 when no byte
  // of data remains, 14 when the line does not fit in text memory (checked
  // before every refill and once the line is complete).
  std::string_view ReadLine();

  // Reads lines, each only measured, up to and including the first marker
  // line (then true), or up to a line that is not one (then false); each is
  // read as ReadLine reads it. REQUIRES: !AtEnd().
  bool SkipToMarker();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  bool SeeBlock(const char* data, std::size_t n) override;
  // Refills the empty buffer through SeeBlock; false at the end of the data.
  bool Fill();
  // The first CR at or after `from`, or kNone.
  std::size_t NextCr(std::size_t from) const;
  // The last CR at or after `from` and before `end`, or kNone.
  std::size_t LastCr(std::size_t from, std::size_t end) const;
  // The first candidate at or after `from`, or kNone.
  std::size_t NextCandidate(std::size_t from) const;
  // The offset after the line end of the CR at `cr`: an LF after it goes too.
  std::size_t AfterLineEnd(std::size_t cr) const;
  // The one line rule, from the position on. REQUIRES: !AtEnd().
  template <typename Line>
  void ReadWhole(Line& line);
  // One line by the rule, measured only; true when it is a marker line.
  bool SkipOneLine();

  TextMemory& memory_;
  FileChannel& channel_;
  BlockKernel kernel_;
  CallSite site_;
  BlockMarks marks_;
  bool may_hold_nul_ = false;  // the kernel's alarm for the block now buffered
  bool holds_nul_ = false;     // the block's data hold a NUL byte
  std::string line_;           // lines that do not lie whole in the buffer
};

}  // namespace brindlex

#endif  // BRINDLEX_LOG_LINE_READER_H_
