#include "config/field_reader.h"
#include "runtime/run_time_error.h"

namespace brindlex {
HeldText ReadTextField(RunContext&, FileChannel&) { Raise(ErrorCode::kInputPastEndOfFile); }
std::int16_t ReadIntegerField(RunContext&, FileChannel&) { Raise(ErrorCode::kInputPastEndOfFile); }
}  // namespace brindlex
