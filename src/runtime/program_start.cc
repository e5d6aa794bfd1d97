// SPDX-License-Identifier: MIT
#include "runtime/program_start.h"

#include <string>

namespace brindlex {

// Collects what later steps need to know about the console, asking for its width only when output
// goes to a terminal.
StartState ProgramStart(platform::Platform& os) {
  if (const auto value = os.Environment("NO87")) {
    // Leading spaces are dropped; a value of nothing but spaces writes no line.
    const std::size_t start = value->find_first_not_of(' ');
    if (start != std::string::npos) os.WriteStandardOutput(value->substr(start) + "\r\n");
  }
  StartState state;
  state.stdout_redirected = !os.IsTerminal(platform::StandardStream::kOutput);
  state.stdin_redirected = !os.IsTerminal(platform::StandardStream::kInput);
  os.IgnoreBreak();
  if (!state.stdout_redirected) {
    // Zero or less keeps the default of 80.
    if (const int columns = os.TerminalColumns(); columns > 0) state.console_width = columns;
  }
  return state;
}

}  // namespace brindlex
