// MakeCallerEntry: the entry text of one detail line.
#ifndef BRINDLEX_LOG_CALLER_ENTRY_H_
#define BRINDLEX_LOG_CALLER_ENTRY_H_

#include <string>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/text_memory.h"

namespace brindlex {

// Raises 5 "Illegal function call" for a detail line that does not fit the
// layout, 14 when a text of the derivation does not fit in text memory.
HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line,
                         CallSite site = CallSite());

// The same, with the entry's bytes built in `entry` (whose storage is reused)
// and its room in text memory checked but not yet taken: for the scan, which
// derives one entry per record and hands it to AddCaller.
void BuildCallerEntry(TextMemory& memory, std::string_view detail_line, std::string& entry,
                      CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_LOG_CALLER_ENTRY_H_
