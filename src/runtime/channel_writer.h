// SPDX-License-Identifier: MIT
// The writing side of a channel: every byte passes through its buffer.
#ifndef BRINDLEX_RUNTIME_CHANNEL_WRITER_H_
#define BRINDLEX_RUNTIME_CHANNEL_WRITER_H_

#include <cstdint>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/run_context.h"

namespace brindlex {

// Each operation raises, at the site, the write errors of the channel when a
// full buffer is written (61, 70, 75; 57 on a device). After a disk full the
// channel has already been released (its file closed with what it took).
void PutText(RunContext& run, FileChannel& channel, std::string_view text,
             CallSite site = CallSite());
// The integer text: a sign byte (space or '-'), the digits, one space.
void PutInteger(RunContext& run, FileChannel& channel, std::int16_t value,
                CallSite site = CallSite());
void TabTo(RunContext& run, FileChannel& channel, std::int16_t column, CallSite site = CallSite());
void EndLine(RunContext& run, FileChannel& channel, CallSite site = CallSite());

// Performs the pending cut and writes what the buffer holds: what
// CloseChannel does first for a channel opened for writing. Raises the write
// errors as the operations above do.
void CompleteOutput(RunContext& run, FileChannel& channel, CallSite site);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CHANNEL_WRITER_H_
