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

// The same, for the scan, which derives one entry per record and hands it to
// AddCaller: the entry's bytes are built at the start of `storage` (which
// grows when it must and is reused) and returned; their room in text memory
// is checked but not taken.
std::string_view BuildCallerEntry(TextMemory& memory, std::string_view detail_line,
                                  std::string& storage, CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_LOG_CALLER_ENTRY_H_
