// The writing side of a channel: every byte passes through its buffer.
#ifndef BRINDLEX_REPORT_CHANNEL_WRITER_H_
#define BRINDLEX_REPORT_CHANNEL_WRITER_H_

#include <cstdint>
#include <string_view>

#include "runtime/file_channel.h"
#include "runtime/run_context.h"

namespace brindlex {

void PutText(RunContext& run, FileChannel& channel, std::string_view text);
// The integer text: a sign byte (space or '-'), the digits, one space.
void PutInteger(RunContext& run, FileChannel& channel, std::int16_t value);
void TabTo(RunContext& run, FileChannel& channel, std::int16_t column);
void EndLine(RunContext& run, FileChannel& channel);

}  // namespace brindlex

#endif  // BRINDLEX_REPORT_CHANNEL_WRITER_H_
