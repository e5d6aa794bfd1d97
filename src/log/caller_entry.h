// SPDX-License-Identifier: MIT
// The entry text of one detail line: its layout, and its bytes.
#ifndef BRINDLEX_LOG_CALLER_ENTRY_H_
#define BRINDLEX_LOG_CALLER_ENTRY_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/copy_bytes.h"
#include "runtime/call_site.h"
#include "runtime/recent_callers.h"
#include "runtime/text_memory.h"

namespace brindlex {

// The bytes at the end of a detail line that no entry shows; a shorter line
// does not fit the layout.
inline constexpr std::size_t kDetailTailLength = 27;

// The layout of one entry text, for the scan, which derives one entry per
// record and has AddCallerWritten write it straight into the kept list: the
// name without the spaces at its start, "-", then " " and the shown time
// without the spaces at its end unless that is empty, then ".".
struct CallerEntryLayout {
  std::string_view name;
  const char* time;        // the shown time's bytes, time_size() of them
  std::size_t entry_size;  // worked out with the checks of room, which need it
  std::size_t size() const { return entry_size; }
  // The entry is the name, "-" and "." when the shown time is empty.
  std::size_t time_size() const {
    return entry_size == name.size() + 2 ? 0 : entry_size - name.size() - 3;
  }
};

// The layout of the entry of a detail line: 5 "Illegal function call" for
// a line that does not fit the layout, 14 when a text of the derivation does
// not fit in text memory beside the `held` bytes held with it; the room of
// every text is checked but not taken. The views point into the detail line.
// A detail line held beside the derivation with room for another copy of it
// (as LineReader::ReadLine leaves it) is counted by `held` = its size: s,
// which is shorter, then fits, and only the later holdings are checked. The
// trimmed t with the entry is among them, so the entry fits beside what is
// held then.
CallerEntryLayout LayOutCallerEntry(TextMemory& memory, std::string_view detail_line,
                                    std::size_t held, CallSite site = CallSite());

// Writes the entry's size() bytes at `out`, which has room for
// kEntryWriteRoom bytes or size(), whichever is more; the bytes after the
// entry may be overwritten. REQUIRES: the layout of a detail line, as
// LayOutCallerEntry gives it, whose bytes are read past the views: 36 at
// least follow the end of the name (the separator and the line's tail), and
// 36 at least stand from the start of the time on (the tail of s and the
// line's tail).
inline void WriteCallerEntry(const CallerEntryLayout& layout, char* out) {
  const std::size_t name_size = layout.name.size();
  // A name of up to 62 bytes is copied 32 bytes at a time, and the time as 32
  // bytes: the copies stay within the room and the line.
  static_assert(kEntryWriteRoom >= 62 + 2 + 32);
  if (name_size <= 62) [[likely]] {
    std::memcpy(out, layout.name.data(), 32);
    if (name_size > 32) std::memcpy(out + 32, layout.name.data() + 32, 32);
    std::memcpy(out + name_size, "- ", 2);
    std::memcpy(out + name_size + 2, layout.time, 32);
    out[layout.entry_size - 1] = '.';
    return;
  }
  out = CopyBytes(out, layout.name.data(), name_size);
  *out++ = '-';
  if (const std::size_t time_size = layout.time_size(); time_size != 0) {
    *out++ = ' ';
    out = CopyBytes(out, layout.time, time_size);
  }
  *out = '.';
}

}  // namespace brindlex

#endif  // BRINDLEX_LOG_CALLER_ENTRY_H_
