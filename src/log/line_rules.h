// SPDX-License-Identifier: MIT
// LineRules: the line and record rules of the caller log, one byte at a time.
// Which bytes end a line and which belong to none, where the data end, and
// which lines are marker lines and detail lines.
//
// This is the reference: the line reader reads by these rules in bulk, from
// the marks of whole blocks, and its tests and the fuzz targets hold it to
// them; the dry run tells the lines of what the reads delivered with them.
#ifndef BRINDLEX_LOG_LINE_RULES_H_
#define BRINDLEX_LOG_LINE_RULES_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace brindlex {

inline constexpr std::string_view kMarker = "CALLER #";

// The marker test: the first 8 bytes of the line are exactly "CALLER #".
inline bool IsMarkerLine(std::string_view line) {
  return line.size() >= kMarker.size() &&
         std::memcmp(line.data(), kMarker.data(), kMarker.size()) == 0;
}

// What the log is read from. On a file the data end at the first 0x1A. On a
// channel with the character-device mark a 0x1A is an ordinary byte, except
// where the scan runs its end test: at the start of a line that is not a
// detail line, a 0x1A is taken and the data have ended there.
enum class LogSource { kFile, kCharacterDevice };

class LineRules {
 public:
  // What a byte is.
  enum class Step {
    kLineByte,  // a byte of the line in progress
    kDropped,   // no byte of a line: a NUL (a line has begun), or the LF of a CR LF
    kLineEnd,   // the CR that ended a line
    kDataEnd,   // the data ended before this byte: it and every later one go unread
  };
  // What the line last ended was.
  enum class Line { kOther, kMarkerLine, kDetailLine };

  explicit LineRules(LogSource source = LogSource::kFile) : source_(source) {}

  // A CR ends a line unless the byte before it in the same line is an LF (a
  // NUL between them separates them); an LF right after a line-ending CR
  // belongs to that line end, any other byte there begins the next line.
  Step Take(char byte) {
    if (data_ended_) return Step::kDataEnd;
    if (after_cr_) {
      after_cr_ = false;
      if (byte == '\n') return Step::kDropped;
    }
    if (byte == '\x1A' &&
        (source_ == LogSource::kFile || (!in_line_ && line_ != Line::kMarkerLine))) {
      data_ended_ = true;
      return Step::kDataEnd;
    }
    if (byte == '\r' && !after_lf_) {
      EndLine();
      after_cr_ = true;
      return Step::kLineEnd;
    }
    in_line_ = true;
    after_lf_ = byte == '\n';
    if (byte == '\0') return Step::kDropped;
    if (head_size_ < kMarker.size()) head_[head_size_++] = byte;
    return Step::kLineByte;
  }

  // The end of the data (the physical end, or after kDataEnd): ends the line
  // in progress, if any; then true.
  bool EndOfData() {
    data_ended_ = true;
    after_cr_ = false;
    if (!in_line_) return false;
    EndLine();
    return true;
  }

  // Bytes of a line have been taken since the last line end.
  bool in_line() const { return in_line_; }
  // The line last ended (kOther before the first).
  Line line() const { return line_; }
  // The next line is a detail line: the last line ended was a marker line.
  bool awaiting_detail() const { return line_ == Line::kMarkerLine; }
  bool data_ended() const { return data_ended_; }

 private:
  void EndLine() {
    if (line_ == Line::kMarkerLine) {
      line_ = Line::kDetailLine;
    } else {
      line_ = IsMarkerLine({head_, head_size_}) ? Line::kMarkerLine : Line::kOther;
    }
    in_line_ = false;
    after_lf_ = false;
    head_size_ = 0;
  }

  LogSource source_;
  bool data_ended_ = false;
  bool in_line_ = false;
  bool after_lf_ = false;
  bool after_cr_ = false;
  Line line_ = Line::kOther;
  char head_[kMarker.size()] = {};
  std::size_t head_size_ = 0;
};

}  // namespace brindlex

#endif  // BRINDLEX_LOG_LINE_RULES_H_
