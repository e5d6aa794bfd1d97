/*
 * Defines four channel output calls that accept their arguments and leave run and channel
 * untouched.
 */
#include "report/channel_writer.h"

namespace brindlex {
void PutText(RunContext&, FileChannel&, std::string_view) {}
void PutInteger(RunContext&, FileChannel&, std::int16_t) {}
void TabTo(RunContext&, FileChannel&, std::int16_t) {}
void EndLine(RunContext&, FileChannel&) {}
}  // namespace brindlex
