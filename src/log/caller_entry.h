// MakeCallerEntry: the entry text of one detail line.
#ifndef BRINDLEX_LOG_CALLER_ENTRY_H_
#define BRINDLEX_LOG_CALLER_ENTRY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/copy_bytes.h"
#include "runtime/text_memory.h"

namespace brindlex {

// The bytes at the end of a detail line that no entry shows; a shorter line
// does not fit the layout.
inline constexpr std::size_t kDetailTailLength = 27;

// Raises 5 "Illegal function call" for a detail line that does not fit the
// layout, 14 when a text of the derivation does not fit in text memory.
HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line,
                         CallSite site = CallSite());

// The layout of one entry text, for the scan, which derives one entry per
// record and has AddCallerWritten write it straight into the kept list: the
// name without the spaces at its start, "-", then " " and the shown time
// without the spaces at its end unless that is empty, then ".".
struct CallerEntryLayout {
  std::string_view name;
  std::string_view time;
  std::size_t entry_size;  // worked out with the checks of room, which need it
  std::size_t size() const { return entry_size; }
};

// The layout of the entry of a detail line, with the errors of
// MakeCallerEntry: the room of every text of the derivation is checked but
// not taken. The views point into the detail line.
CallerEntryLayout LayOutCallerEntry(TextMemory& memory, std::string_view detail_line,
                                    CallSite site = CallSite());
// The same for a detail line that is to be held beside the derivation's
// texts, and has room for another copy of it (as LineReader::ReadLine leaves
// it): the line is counted in every check without being taken, s, which is
// shorter, fits, and only the later holdings are checked. The trimmed t with
// the entry is among them, so the entry fits beside what is held then.
CallerEntryLayout LayOutHeldCallerEntry(TextMemory& memory, std::string_view detail_line,
                                        CallSite site = CallSite());

// Writes the entry's size() bytes at `out`.
inline void WriteCallerEntry(const CallerEntryLayout& layout, char* out) {
  out = CopyBytes(out, layout.name.data(), layout.name.size());
  *out++ = '-';
  if (!layout.time.empty()) {
    *out++ = ' ';
    out = CopyBytes(out, layout.time.data(), layout.time.size());
  }
  *out = '.';
}

}  // namespace brindlex

#endif  // BRINDLEX_LOG_CALLER_ENTRY_H_
