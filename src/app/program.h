// SPDX-License-Identifier: MIT
// The program's run: the fixed sequence of steps from the banner to the end.
#ifndef BRINDLEX_APP_PROGRAM_H_
#define BRINDLEX_APP_PROGRAM_H_

#include <functional>
#include <string_view>

#include "app/report_guard.h"
#include "config/settings.h"
#include "platform/platform.h"
#include "report/report_file.h"
#include "runtime/call_site.h"
#include "runtime/channels.h"
#include "runtime/file_channel.h"
#include "runtime/program_start.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"

namespace brindlex {

// The banner, the first console text: 0xFE, then the program's name.
inline constexpr char kBanner[] = "\xFE Brindlex - last callers list generator";

// Runs the program on the platform and returns the process's exit status:
// 0 after a complete run, 255 after an error.
int RunProgram(platform::Platform& os);

// What the run and the dry run share, so that both start alike and fail alike.

// How the first steps reach the report: a run opens it, the dry run only
// checks it; and what the dry run learns on the way.
struct FirstStepHooks {
  // The settings, once read, before the caller log is opened.
  std::function<void(const Settings& settings)> settings_read;
  // Opens or checks the report after the caller log's open, raising at the
  // site; the guard's checks look at its target before it is opened, and at
  // the file opened (ReportChecks).
  std::function<void(RunContext& run, std::string_view report_file, CallSite site,
                     const ReportChecks& guard)>
      report;
  // The guard refuses the report, just before it raises 75.
  std::function<void(ReportGuard found)> report_refused;
};

// The first steps: the banner, brindlex.dat read (into settings) after its
// progress line, the caller log's progress line and its open on channel 1,
// then the report, which the guard refuses with 75 (at a site of its own)
// when it would be written over a file that is not a report, or when the
// file opened is not the one the guard passed (the name was swapped between
// its look and the open). Each call into the run-time support stands here
// once, so an error raised in these steps has one location in the run and in
// the dry run. Returns the caller log's channel.
FileChannel& FirstSteps(RunContext& run, ConsoleOutput& console, Settings& settings,
                        const FirstStepHooks& hooks);

// The frame of a run: the text memory is taken before anything is shown (a
// system that cannot grant it gets only "Out of memory", no error location,
// no key wait, and exit status 0), then the start state and the console.
// Returns what steps returns, or after a RunTimeError from it (the host
// running out of memory is error 7, never a success) what on_error returns.
using RunSteps = std::function<int(RunContext& run, ConsoleOutput& console)>;
using RunFailure =
    std::function<int(RunContext& run, const StartState& start, const RunTimeError& error)>;
int RunFramed(platform::Platform& os, const RunSteps& steps, const RunFailure& on_error);

}  // namespace brindlex

#endif  // BRINDLEX_APP_PROGRAM_H_
