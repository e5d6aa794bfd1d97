#include "log/caller_log.h"
#include "runtime/run_time_error.h"

namespace brindlex {
void ScanCallerLog(RunContext&, FileChannel&, RecentCallers&) {}
HeldText ReadLine(RunContext&, FileChannel&) { Raise(ErrorCode::kInputPastEndOfFile); }
}  // namespace brindlex
