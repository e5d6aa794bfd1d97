#include "log/caller_entry.h"
#include "runtime/run_time_error.h"

namespace brindlex {
HeldText MakeCallerEntry(TextMemory&, std::string_view) { Raise(ErrorCode::kIllegalFunctionCall); }
}  // namespace brindlex
