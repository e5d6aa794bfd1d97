// SPDX-License-Identifier: MIT
// Releasing a channel on the way to an error: what both the close and the
// writing side need, below them both.
#ifndef BRINDLEX_RUNTIME_CHANNEL_RELEASE_H_
#define BRINDLEX_RUNTIME_CHANNEL_RELEASE_H_

#include "runtime/run_context.h"

namespace brindlex {

// Closes the handle (ignoring a failure of the close), gives back the buffer
// and removes the record, without completing the output: for a channel that
// must be released on the way to an error already raised. Nothing when the
// channel is not open.
void ReleaseChannel(RunContext& run, int number);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CHANNEL_RELEASE_H_
