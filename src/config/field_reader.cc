// SPDX-License-Identifier: MIT
#include "config/field_reader.h"

#include <cstddef>
#include <string>
#include <utility>

#include "config/parse_number.h"
#include "runtime/byte_source.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

constexpr int kNul = 0x00;
constexpr int kLf = 0x0A;
constexpr int kCr = 0x0D;
constexpr int kSpace = 0x20;
constexpr int kQuote = 0x22;
constexpr int kComma = 0x2C;

// The bytes of a field as they are collected, held in text memory: while a
// field is read its bytes are there twice, as collected and as the value.
class CollectedBytes {
 public:
  explicit CollectedBytes(TextMemory& memory) : memory_(memory) {}
  CollectedBytes(const CollectedBytes&) = delete;
  CollectedBytes& operator=(const CollectedBytes&) = delete;
  ~CollectedBytes() { memory_.Release(bytes_.size()); }

  // Raises 14 when the byte does not fit.
  void Add(int byte, CallSite site) {
    memory_.Acquire(1, site);
    bytes_.push_back(static_cast<char>(byte));
  }
  const std::string& bytes() const { return bytes_; }

 private:
  TextMemory& memory_;
  std::string bytes_;
};

// The next byte other than NUL, inside a value: NUL bytes are dropped there.
// Where a field's first byte is looked for, at the separator step and after
// a CR, a NUL is a byte like any other.
int TakeFieldByte(FileChannel& channel, CallSite site) {
  int byte = TakeByte(channel, site);
  while (byte == kNul) byte = TakeByte(channel, site);
  return byte;
}

// The keyboard and the serial ports would wait for a byte that the user has
// not typed yet, so the byte after a CR is not looked at there.
bool LooksPastLineEnd(const FileChannel& channel) {
  return !(channel.character_device && !channel.path.empty() && channel.path.back() == ':');
}

// After a CR that ends a field: an LF directly after it belongs to the line end.
void FinishLineEnd(FileChannel& channel, CallSite site) {
  if (!LooksPastLineEnd(channel)) return;
  const int next = TakeByte(channel, site);
  if (next != kLf && next != kNoByte) PutBack(channel);
}

// The first byte of a field other than a space, a NUL included; 62 when the
// data end first.
int FirstByte(FileChannel& channel, CallSite site) {
  int byte = TakeByte(channel, site);
  while (byte == kSpace) byte = TakeByte(channel, site);
  if (byte == kNoByte) Raise(ErrorCode::kInputPastEndOfFile, site);
  return byte;
}

// After a quoted field and after a number that ended at a space: up to and
// including the comma or line end, or up to the next field's first byte.
void SkipSeparator(FileChannel& channel, CallSite site) {
  int byte = TakeByte(channel, site);
  while (byte == kSpace) byte = TakeByte(channel, site);
  if (byte == kComma || byte == kNoByte) return;
  if (byte == kCr) {
    FinishLineEnd(channel, site);
    return;
  }
  PutBack(channel);
}

void ReadQuoted(FileChannel& channel, CollectedBytes& collected, CallSite site) {
  for (int byte = TakeFieldByte(channel, site); byte != kQuote && byte != kNoByte;
       byte = TakeFieldByte(channel, site)) {
    collected.Add(byte, site);
  }
  SkipSeparator(channel, site);
}

// Collects up to a comma, a line end or the end of the data. LFs are dropped,
// and so is a CR directly after a run of them: an LF alone never ends a line.
void ReadUnquoted(FileChannel& channel, int byte, CollectedBytes& collected, CallSite site) {
  bool after_lf = false;
  for (;; byte = TakeFieldByte(channel, site)) {
    if (byte == kNoByte || byte == kComma) return;
    if (byte == kCr) {
      if (!after_lf) {
        FinishLineEnd(channel, site);
        return;
      }
      after_lf = false;
    } else if (byte == kLf) {
      after_lf = true;
    } else if (byte != kNul) {
      collected.Add(byte, site);
      after_lf = false;
    }
  }
}

// The value of an unquoted field: without its leading spaces and tabs, and
// then either the part between a leading quotation mark and the next one, or
// the rest without its trailing spaces.
std::string UnquotedValue(const std::string& bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  if (bytes[start] == kQuote) {
    const std::size_t close = bytes.find(static_cast<char>(kQuote), start + 1);
    const std::size_t end = close == std::string::npos ? bytes.size() : close;
    return bytes.substr(start + 1, end - start - 1);
  }
  const std::size_t last = bytes.find_last_not_of(' ');
  return bytes.substr(start, last - start + 1);
}

}  // namespace

HeldText ReadTextField(RunContext& run, FileChannel& channel, CallSite site) {
  const int first = FirstByte(channel, site);
  CollectedBytes collected(run.memory);
  if (first == kQuote) {
    ReadQuoted(channel, collected, site);
    return HeldText(run.memory, collected.bytes(), site);
  }
  ReadUnquoted(channel, first, collected, site);
  return HeldText(run.memory, UnquotedValue(collected.bytes()), site);
}

std::int16_t ReadIntegerField(RunContext& run, FileChannel& channel, CallSite site) {
  CollectedBytes collected(run.memory);
  bool after_lf = false;
  for (int byte = FirstByte(channel, site);; byte = TakeFieldByte(channel, site)) {
    if (byte == kNoByte || byte == kComma) break;
    if (byte == kSpace) {
      SkipSeparator(channel, site);
      break;
    }
    if (byte == kCr) {
      if (!after_lf) {
        FinishLineEnd(channel, site);
        break;
      }
      after_lf = false;
    } else if (byte != kNul) {
      // An LF is part of the number: ParseNumber reads it as a blank.
      collected.Add(byte, site);
      after_lf = byte == kLf;
    }
  }
  // The text ParseNumber reads is a copy of the collected bytes.
  run.memory.Require(collected.bytes().size(), site);
  return ParseNumber(collected.bytes(), site);
}

}  // namespace brindlex
