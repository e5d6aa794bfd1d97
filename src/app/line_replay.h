// SPDX-License-Identifier: MIT
// LineReplay: the lines and caller records of bytes already read, split by
// the caller log's line rules (LineRules), for the dry run's account of a
// file; LineWatch: the LineReplay of every channel the dry run reads, fed by
// the reads themselves. The run itself never uses them.
#ifndef BRINDLEX_APP_LINE_REPLAY_H_
#define BRINDLEX_APP_LINE_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "log/line_rules.h"
#include "runtime/byte_source.h"
#include "runtime/file_channel.h"

namespace brindlex {

class LineReplay {
 public:
  LineReplay() = default;
  explicit LineReplay(LogSource source) : rules_(source) {}

  // Takes the next bytes of what was read; those after the end of the data
  // are not looked at.
  void Feed(std::string_view bytes);

  // Ends a line in progress, as the end of the data does.
  void EndOfData();

  // Lines ended so far.
  std::uint64_t lines() const { return lines_; }
  // Bytes of a line have been fed since the last line end.
  bool in_line() const { return rules_.in_line(); }
  // The number of the line that holds the last byte fed (1 when none was).
  std::uint64_t line_of_last_byte() const;

  // Records (a marker line and the line after it) whose detail line ended.
  std::uint64_t records() const { return records_; }
  // The last line ended was a marker line, so the next line is a detail line.
  bool awaiting_detail() const { return rules_.awaiting_detail(); }
  // The last line ended, its length (64 bits wide on every system: a line
  // may pass 4 GiB), and whether it was a detail line; its marker line's
  // number. Lines are held to kHeldBytes bytes.
  static constexpr std::size_t kHeldBytes = 65536;
  const std::string& last_line() const { return last_line_; }
  std::uint64_t last_line_length() const { return last_length_; }
  bool last_was_detail() const { return last_was_detail_; }
  std::uint64_t marker_line() const { return marker_line_; }

  // No CR ended a line, but an LF stood in one: the file has Unix line ends.
  bool lf_only() const { return cr_line_ends_ == 0 && saw_lf_; }

 private:
  void EndLine();

  LineRules rules_;
  std::uint64_t lines_ = 0;
  bool saw_lf_ = false;
  std::uint64_t cr_line_ends_ = 0;
  std::string line_;
  std::uint64_t length_ = 0;
  std::string last_line_;
  std::uint64_t last_length_ = 0;
  bool last_was_detail_ = false;
  std::uint64_t marker_line_ = 0;
  std::uint64_t records_ = 0;
};

// The lines of what each channel opened for reading has delivered so far:
// the blocks its refills replaced, then what its buffer has delivered. A
// channel opened again on the same number starts afresh.
class LineWatch final : public ReadWatch {
 public:
  void Opened(const FileChannel& channel) override;
  void Replaced(const FileChannel& channel, std::string_view block) override;

  // The lines of what the channel has delivered, up to its position.
  LineReplay LinesSoFar(const FileChannel& channel) const;
  // The first bytes read on the channel, up to kFirstBytes of them.
  static constexpr std::size_t kFirstBytes = 64;
  std::string FirstBytes(const FileChannel& channel) const;

 private:
  struct Watched {
    LineReplay replay;
    std::string first;
  };
  static void KeepFirst(std::string& first, std::string_view bytes);

  std::map<int, Watched> watched_;
};

}  // namespace brindlex

#endif  // BRINDLEX_APP_LINE_REPLAY_H_
