// Both ends of a run, and what the process does at start before the run.
#ifndef BRINDLEX_RUNTIME_PROGRAM_END_H_
#define BRINDLEX_RUNTIME_PROGRAM_END_H_

#include <cstdint>
#include <string>

#include "runtime/run_context.h"
#include "runtime/run_time_error.h"

namespace brindlex {

inline constexpr int kNormalExitStatus = 0;
inline constexpr int kErrorExitStatus = 255;

// What program start found out, for the console writer and ErrorEnd.
struct StartState {
  bool stdout_redirected = true;
  bool stdin_redirected = true;
  int console_width = 80;
};

// Echoes NO87, tests the standard streams, switches the break key off and
// takes the console width.
StartState ProgramStart(platform::Platform& os);

// The error report line: CR LF, the message, " in module BRINDLEX at address ",
// XXXX:XXXX, CR LF.
std::string ErrorReport(std::uint16_t build_number, const RunTimeError& error);

// Reports the error, closes every open channel (each failure reported in turn),
// waits for a key at an interactive console, restores the break key. Returns
// the exit status, 255.
int ErrorEnd(RunContext& run, const StartState& start, const RunTimeError& error);

// Closes every channel still open, restores the break key and returns the
// exit status, 0. Writes nothing.
int NormalEnd(RunContext& run);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_PROGRAM_END_H_
