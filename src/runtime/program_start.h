// SPDX-License-Identifier: MIT
// What the process does at start, before the run's first step.
#ifndef BRINDLEX_RUNTIME_PROGRAM_START_H_
#define BRINDLEX_RUNTIME_PROGRAM_START_H_

#include "platform/platform.h"

namespace brindlex {

// What program start found out, for the console writer and ErrorEnd.
struct StartState {
  bool stdout_redirected = true;
  bool stdin_redirected = true;
  int console_width = 80;
};

// Echoes NO87, tests the standard streams, switches the break key off and
// takes the console width.
StartState ProgramStart(platform::Platform& os);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_PROGRAM_START_H_
