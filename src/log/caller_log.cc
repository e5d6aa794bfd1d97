#include "log/caller_log.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "log/caller_entry.h"
#include "log/text_ops.h"
#include "runtime/byte_source.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kMarker = "CALLER #";
constexpr std::size_t kMarkerLength = kMarker.size();

// A line fails for want of memory long before it could outgrow a text.
static_assert(TextMemory::kCapacity / 2 < kMaxTextLength);

// The whole line, as ReadLine returns it.
class WholeLine {
 public:
  void Append(std::string_view piece) { bytes_.append(piece); }
  std::size_t size() const { return bytes_.size(); }
  std::string_view view() const { return bytes_; }
  std::string Take() && { return std::move(bytes_); }
  // Empties the line and keeps its storage for the next one.
  void Clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// A line that is only measured: its length and its first bytes, enough for
// the marker test.
class MeasuredLine {
 public:
  void Append(std::string_view piece) {
    if (size_ < kMarkerLength) {
      const std::size_t n = std::min(kMarkerLength - size_, piece.size());
      std::memcpy(head_ + size_, piece.data(), n);
    }
    size_ += piece.size();
  }
  std::size_t size() const { return size_; }
  std::string_view head() const { return {head_, std::min(size_, kMarkerLength)}; }

 private:
  char head_[kMarkerLength] = {};
  std::size_t size_ = 0;
};

// The part of a line read so far stays held while it grows into a longer
// copy, so a line that has reached `length` bytes needs twice that free
// beside everything else that is held.
void RequireLineRoom(const TextMemory& memory, std::size_t length, CallSite site) {
  memory.Require(2 * length, site);
}

// Appends a run of bytes that holds no line end; NUL bytes are dropped.
template <typename Line>
void AppendDroppingNul(const FileChannel& channel, Line& line, std::string_view bytes) {
  if (!channel.holds_nul) {
    line.Append(bytes);
    return;
  }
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

// Reads the next line into `line`. Works a buffer at a time: a CR is found
// with memchr, and the bytes before it are appended in one piece. A CR whose
// byte before it in the file is an LF is an ordinary byte; a NUL between
// them, though dropped, still separates them. The room for the line is checked before every refill
// of the buffer and when the line is complete, so a line too long for text memory fails with 14
// before anything further is read.
template <typename Line>
void ReadLineInto(TextMemory& memory, FileChannel& channel, Line& line, CallSite site) {
  if (InputAtEnd(channel, site)) Raise(ErrorCode::kInputPastEndOfFile, site);
  bool after_lf = false;
  for (;;) {
    RequireLineRoom(memory, line.size(), site);
    const std::string_view data = BufferedData(channel, site);
    if (data.empty()) return;  // the data end in the middle of the line
    if (after_lf && data.front() == kCr) {
      line.Append(data.substr(0, 1));
      Consume(channel, 1);
      after_lf = false;
      continue;
    }
    const std::size_t cr = NextCr(channel);
    if (cr == kNoCr) {
      AppendDroppingNul(channel, line, data);
      Consume(channel, data.size());
      after_lf = data.back() == kLf;
      continue;
    }
    const std::size_t at = cr - channel.position;
    AppendDroppingNul(channel, line, data.substr(0, at));
    Consume(channel, at + 1);
    if (at > 0 && data[at - 1] == kLf) {
      line.Append(data.substr(at, 1));
      after_lf = false;
      continue;
    }
    RequireLineRoom(memory, line.size(), site);
    const int next = TakeByte(channel, site);
    if (next != kNoByte && next != kLf) PutBack(channel);
    return;
  }
}

// The marker test: the first 8 bytes of the line are exactly "CALLER #".
// A fixed-size compare, which the compiler makes one 8-byte load and compare.
bool IsMarkerLine(std::string_view line) {
  return line.size() >= kMarkerLength &&
         std::memcmp(line.data(), kMarker.data(), kMarkerLength) == 0;
}

// The common case of a line, read in place: the whole line lies in the
// buffered data, ended by a CR that directly follows no LF and that is not
// the last byte buffered (so the look at the byte after it needs no read),
// and the buffer holds no NUL. The line is consumed, its line end with it,
// and `use` gets its bytes, which stay valid until the next take. Returns
// false, having consumed nothing, for every other line; ReadLineInto reads
// those. REQUIRES: data remain on the channel.
template <typename Use>
bool ReadLineInBuffer(const TextMemory& memory, FileChannel& channel, Use&& use, CallSite site) {
  if (channel.holds_nul) return false;
  const std::size_t cr = NextCr(channel);
  if (cr == kNoCr || cr + 1 == channel.limit) return false;
  const char* const bytes = channel.buffer.data();
  const std::size_t start = channel.position;
  if (cr > start && bytes[cr - 1] == kLf) return false;
  RequireLineRoom(memory, cr - start, site);
  channel.position = bytes[cr + 1] == kLf ? cr + 2 : cr + 1;
  use(std::string_view(bytes + start, cr - start));
  return true;
}

// Reads in place, one after another, the lines that ReadLineInBuffer would
// read, walking the CR bits of the block, up to and including the first
// marker line (then returns true), or up to the first line that it cannot
// read or the end of the buffered data (then returns false). Each line's room
// is checked as ReadLineInBuffer checks it, the line still unread.
// REQUIRES: data remain on the channel.
bool SkipToMarkerInBuffer(const TextMemory& memory, FileChannel& channel) {
  if (channel.holds_nul) return false;
  constexpr std::size_t kWordBits = 64;
  const char* const bytes = channel.buffer.data();
  const std::size_t limit = channel.limit;
  std::size_t start = channel.position;
  std::size_t word = start / kWordBits;
  std::uint64_t bits = channel.cr_bits[word] & (~std::uint64_t{0} << (start % kWordBits));
  for (;;) {
    while (bits == 0) {
      if (++word == channel.cr_bits.size()) {
        channel.position = start;
        return false;
      }
      bits = channel.cr_bits[word];
    }
    const std::size_t cr = word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
    bits &= bits - 1;
    const std::size_t length = cr - start;
    if (cr + 1 == limit || (length > 0 && bytes[cr - 1] == kLf) || 2 * length > memory.Free()) {
      // Left to ReadLineInBuffer and ReadLineInto, which fail where they must.
      channel.position = start;
      return false;
    }
    const bool marker = IsMarkerLine(std::string_view(bytes + start, length));
    start = bytes[cr + 1] == kLf ? cr + 2 : cr + 1;
    if (marker || start >= limit) {
      channel.position = start;
      return marker;
    }
  }
}

}  // namespace

// Lines that are not detail lines are only measured. The detail line is read
// in place or into storage kept for the whole scan, and the entry is built in
// storage that the list hands back (AddCallerBuilt exchanges it with its
// slot's); text memory counts them exactly as ReadLine, MakeCallerEntry and
// AddCaller do.
void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers) {
  WholeLine detail;
  while (!InputAtEnd(channel)) {
    bool marker = SkipToMarkerInBuffer(run.memory, channel);
    if (!marker) {
      if (channel.position >= channel.limit) continue;
      MeasuredLine line;
      ReadLineInto(run.memory, channel, line, CallSite());
      marker = IsMarkerLine(line.head());
    }
    if (!marker) continue;

    // The detail line is taken whatever it holds; in the common case its
    // entry is derived straight from the buffer, else from a copy.
    std::string& entry = callers.spare;
    const auto add_entry = [&](std::string_view line) {
      run.memory.Acquire(line.size());
      struct HeldDetail {
        TextMemory& memory;
        std::size_t size;
        ~HeldDetail() { memory.Release(size); }
      } held{run.memory, line.size()};
      BuildCallerEntry(run.memory, line, entry);
      AddCallerBuiltInline(callers, run.memory, entry);
    };
    if (!InputAtEnd(channel) && ReadLineInBuffer(run.memory, channel, add_entry, CallSite())) {
      continue;
    }
    detail.Clear();
    ReadLineInto(run.memory, channel, detail, CallSite());
    add_entry(detail.view());
  }
}

HeldText ReadLine(RunContext& run, FileChannel& channel, CallSite site) {
  WholeLine line;
  ReadLineInto(run.memory, channel, line, site);
  return HeldText(run.memory, std::move(line).Take(), site);
}

}  // namespace brindlex
