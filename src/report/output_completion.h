// Completing a channel opened for writing, before its handle is closed.
#ifndef BRINDLEX_REPORT_OUTPUT_COMPLETION_H_
#define BRINDLEX_REPORT_OUTPUT_COMPLETION_H_

#include "runtime/file_channel.h"
#include "runtime/run_context.h"

namespace brindlex {

// Performs the pending cut and writes what the buffer holds; what
// CloseChannel does first for a channel opened for writing. Raises the write
// errors of the channel (61, 70, 75; 57 on a device). After a disk full the
// channel has already been released (its file closed with what it took).
void CompleteOutput(RunContext& run, FileChannel& channel);

}  // namespace brindlex

#endif  // BRINDLEX_REPORT_OUTPUT_COMPLETION_H_
