// SPDX-License-Identifier: MIT
// The readers of comma- or line-separated fields on a channel opened for reading.
#ifndef BRINDLEX_CONFIG_FIELD_READER_H_
#define BRINDLEX_CONFIG_FIELD_READER_H_

#include <cstdint>

#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/run_context.h"
#include "runtime/text_memory.h"

namespace brindlex {

// The next text field, quoted or unquoted. Raises 62 when the data end before
// its first byte other than a space, 14 when it does not fit in text memory,
// and the errors of a refused read, all at the site.
HeldText ReadTextField(RunContext& run, FileChannel& channel, CallSite site = CallSite());

// The next number field, through ParseNumber. Raises 62, 14, 6 or 13 at the
// site, or the errors of a refused read.
std::int16_t ReadIntegerField(RunContext& run, FileChannel& channel, CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_CONFIG_FIELD_READER_H_
