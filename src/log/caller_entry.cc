#include "log/caller_entry.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "log/text_ops.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

// The discarded tail of a detail line and the shown part of its time.
constexpr std::ptrdiff_t kTailLength = 27;
constexpr std::ptrdiff_t kTimeLength = 20;
constexpr std::string_view kSeparator = "called at";

}  // namespace

// Each text of the derivation is held in text memory from the step that
// makes it to the step that last uses it: s, name and tail together, then t
// with name and tail, t and its right-trimmed form, that and the trimmed
// form, and the trimmed form with the entry. The texts are not copied to be
// held: their sizes are counted, the joins and trims are worked out on the
// pieces, and only the entry is built, in `entry`, whose storage is reused.
void BuildCallerEntry(TextMemory& memory, std::string_view detail_line, std::string& entry) {
  const std::string_view s =
      TextLeft(detail_line, static_cast<std::ptrdiff_t>(detail_line.size()) - kTailLength);
  memory.Require(s.size());
  const std::size_t p = TextFind(s, kSeparator);
  const std::string_view name = TextLeft(s, static_cast<std::ptrdiff_t>(p) - 1);
  memory.Require(s.size() + name.size());
  const std::string_view tail = TextRight(s, kTimeLength);
  memory.Require(s.size() + name.size() + tail.size());

  // t: name, "- ", tail.
  const std::size_t t_size = TextJoinLength(TextJoinLength(name.size(), 2), tail.size());
  memory.Require(name.size() + tail.size() + t_size);

  // t without its spaces at the end: those of the tail, and when the tail is
  // only spaces, the space of "- " too; the '-' always stays.
  const std::string_view shown_tail = TextTrimRight(tail);
  const std::size_t right_size = name.size() + (shown_tail.empty() ? 1 : 2 + shown_tail.size());
  memory.Require(t_size + right_size);

  // Then without its spaces at the start: those of the name.
  const std::string_view shown_name = TextTrimLeft(name);
  const std::size_t trimmed_size = right_size - (name.size() - shown_name.size());
  memory.Require(right_size + trimmed_size);

  // The entry: the trimmed t, then ".", made while the trimmed t is held.
  const std::size_t entry_size = TextJoinLength(trimmed_size, 1);
  memory.Require(trimmed_size + entry_size);
  entry.resize(entry_size);
  char* out = entry.data();
  std::memcpy(out, shown_name.data(), shown_name.size());
  out += shown_name.size();
  *out++ = '-';
  if (!shown_tail.empty()) {
    *out++ = ' ';
    std::memcpy(out, shown_tail.data(), shown_tail.size());
    out += shown_tail.size();
  }
  *out = '.';
}

HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line) {
  std::string entry;
  BuildCallerEntry(memory, detail_line, entry);
  return HeldText(memory, std::move(entry));
}

}  // namespace brindlex
