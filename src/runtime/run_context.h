// SPDX-License-Identifier: MIT
// RunContext: the state that one run shares, passed down instead of kept in
// globals so that a test can build a whole run on the fake platform.
#ifndef BRINDLEX_RUNTIME_RUN_CONTEXT_H_
#define BRINDLEX_RUNTIME_RUN_CONTEXT_H_

#include <string_view>

#include "platform/platform.h"
#include "runtime/file_channel.h"
#include "runtime/text_memory.h"

namespace brindlex {

// Where console text goes: the console writer with its fit rule.
class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  virtual void ConsoleWrite(std::string_view text) = 0;
  virtual void ConsoleEndLine() = 0;
};

struct RunContext {
  explicit RunContext(platform::Platform& platform) : os(platform) {}

  platform::Platform& os;
  TextMemory memory;
  ChannelTable channels;
  // The console writer of the run; SCRN: channels write through it.
  ConsoleOutput* console = nullptr;
  // Watches every channel opened for reading (the dry run's); none in a run.
  ReadWatch* read_watch = nullptr;
};

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_RUN_CONTEXT_H_
