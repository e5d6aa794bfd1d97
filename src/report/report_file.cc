#include "report/report_file.h"
#include "runtime/run_time_error.h"

namespace brindlex {
FileChannel& OpenReport(RunContext&, std::string_view) { Raise(ErrorCode::kTooManyFiles); }
void WriteReport(RunContext&, FileChannel&, std::string_view, const RecentCallers&) {}
}  // namespace brindlex
