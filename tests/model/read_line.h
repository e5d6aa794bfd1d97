// SPDX-License-Identifier: MIT
// ReadLine, one line of a channel opened for reading through a line reader
// that lives for that line only: the program reads its log only through the
// scan, the tests also line by line.
#ifndef BRINDLEX_TESTS_MODEL_READ_LINE_H_
#define BRINDLEX_TESTS_MODEL_READ_LINE_H_

#include <string>
#include <vector>

#include "log/block_marks.h"
#include "log/line_reader.h"
#include "runtime/byte_source.h"
#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/run_context.h"
#include "runtime/text_memory.h"
#include "support/scan_parts.h"

namespace brindlex::model {

// The next line, without its line end. Raises 62 when no byte of data
// remains, 14 when the line does not fit in text memory, and the errors of a
// refused read, all at the site.
inline HeldText ReadLine(RunContext& run, FileChannel& channel, BlockKernel kernel,
                         CallSite site = CallSite()) {
  LineReader reader(run.memory, channel, kernel, site);
  return HeldText(run.memory, std::string(reader.ReadLine()), site);
}
inline HeldText ReadLine(RunContext& run, FileChannel& channel, CallSite site = CallSite()) {
  return ReadLine(run, channel, FastestBlockKernel(), site);
}

// The lines up to the end of the data, the end tested before each one.
inline std::vector<std::string> ReadLinesToEnd(RunContext& run, FileChannel& channel,
                                               BlockKernel kernel = FastestBlockKernel()) {
  std::vector<std::string> lines;
  while (!InputAtEnd(channel)) lines.push_back(ReadLine(run, channel, kernel).bytes());
  return lines;
}

}  // namespace brindlex::model

#endif  // BRINDLEX_TESTS_MODEL_READ_LINE_H_
