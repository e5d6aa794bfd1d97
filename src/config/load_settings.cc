#include "config/settings.h"
#include "runtime/run_time_error.h"

namespace brindlex {
Settings LoadSettings(RunContext&) { Raise(ErrorCode::kFileNotFound); }
}  // namespace brindlex
