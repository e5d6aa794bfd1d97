#include "config/parse_number.h"
#include "runtime/run_time_error.h"

namespace brindlex {
std::int16_t ParseNumber(std::string_view) { Raise(ErrorCode::kOverflow); }
}  // namespace brindlex
