// SPDX-License-Identifier: MIT
// Both ends of a run.
#ifndef BRINDLEX_RUNTIME_PROGRAM_END_H_
#define BRINDLEX_RUNTIME_PROGRAM_END_H_

#include <cstdint>
#include <string>

#include "runtime/call_site.h"
#include "runtime/program_start.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"

namespace brindlex {

inline constexpr int kNormalExitStatus = 0;
inline constexpr int kErrorExitStatus = 255;

// The error report line: CR LF, the message, " in module BRINDLEX at address ",
// XXXX:XXXX, CR LF.
std::string ErrorReport(std::uint16_t build_number, const RunTimeError& error);

// Reports the error, closes every open channel (each failure reported in turn,
// located at the site), waits for a key at an interactive console, restores
// the break key. Returns the exit status, 255.
int ErrorEnd(RunContext& run, const StartState& start, const RunTimeError& error,
             CallSite site = CallSite());

// Closes every channel still open, restores the break key and returns the
// exit status, 0. Writes nothing. A failure of a close raises at the site,
// before the break key is restored, so that ErrorEnd can end the run.
int NormalEnd(RunContext& run, CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_PROGRAM_END_H_
