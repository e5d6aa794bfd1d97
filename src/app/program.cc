// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <new>
#include <optional>

#include "app/console_writer.h"
#include "config/settings.h"
#include "log/caller_log.h"
#include "report/report_file.h"
#include "runtime/channels.h"
#include "runtime/program_end.h"
#include "runtime/program_start.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {
namespace {

// Runs the program from the banner to the exit status. RunProgram gives RunFramed the steps and
// the error ending; RunFramed sets up the context, the start state and the console, and sends
// failures to that ending. FirstSteps loads the settings, opens the caller log and only then
// reaches the report through a hook. ProgramSteps scans the log and writes the report, which is by
// then already open.
constexpr int kLogChannel = 1;

// The steps up to the written report; NormalEnd then closes every channel.
// Every failure is a RunTimeError that leaves here at once.
void ProgramSteps(RunContext& run, ConsoleOutput& console) {
  Settings settings;
  FileChannel* report = nullptr;
  FileChannel& log = FirstSteps(
      run, console, settings,
      {{},
       [&](RunContext& in, std::string_view report_file, CallSite site, const ReportChecks& guard) {
         // FirstSteps calls this hook before it returns, and a failed open leaves by an exception,
         // so report is set by the time WriteReport uses it.
         report = &OpenReport(in, report_file, site, guard);
       },
       {}});
  RecentCallers callers;
  callers.Capacity = settings.MaxCallers;
  ScanCallerLog(run, log, callers);

  console.ConsoleWrite("\xFE Writing --> ");
  console.ConsoleWrite(settings.ReportFile.view());
  console.ConsoleEndLine();
  WriteReport(run, *report, settings.Title.view(), callers);
}

}  // namespace

FileChannel& FirstSteps(RunContext& run, ConsoleOutput& console, Settings& settings,
                        const FirstStepHooks& hooks) {
  console.ConsoleWrite(kBanner);
  console.ConsoleEndLine();
  console.ConsoleEndLine();
  console.ConsoleWrite("\xFE Reading --> Brindlex.dat");
  console.ConsoleEndLine();
  settings = LoadSettings(run);
  if (hooks.settings_read) hooks.settings_read(settings);
  console.ConsoleWrite("\xFE Reading --> ");
  console.ConsoleWrite(settings.LogFile.view());
  console.ConsoleEndLine();
  FileChannel& log = OpenForInput(run, settings.LogFile.view(), kLogChannel);
  const CallSite guard_site;
  // Carries what the first check saw of the target over to the second, which compares it with the
  // file really opened.
  std::optional<platform::FileIdentity> looked;
  const ReportChecks guard{
      [&](const OpenTarget& target) {
        const ReportGuard found = GuardOf(run, target, settings.File, &looked);
        if (found == ReportGuard::kReport) return;
        if (hooks.report_refused) hooks.report_refused(found);
        Raise(ErrorCode::kPathFileAccessError, guard_site);
      },
      [&](const platform::FileIdentity& opened) {
        if (!StillWhatTheGuardPassed(opened, looked, log.identity, settings.File)) {
          Raise(ErrorCode::kPathFileAccessError, guard_site);
        }
      }};
  hooks.report(run, settings.ReportFile.view(), CallSite(), guard);
  return log;
}

int RunFramed(platform::Platform& os, const RunSteps& steps, const RunFailure& on_error) {
  // The optional lets the construction fail inside its own try block while the context lives on
  // after it.
  std::optional<RunContext> context;
  try {
    context.emplace(os);
  } catch (const std::bad_alloc&) {
    // There is no console yet, so the text goes straight to the platform.
    os.WriteStandardOutput("Out of memory");
    return kNormalExitStatus;
  }
  RunContext& run = *context;
  // Must come before the console is made, which takes its form and width from the start state.
  const StartState start = ProgramStart(os);
  ConsoleWriter console(os,
                        start.stdout_redirected ? ConsoleForm::kRedirected : ConsoleForm::kScreen,
                        start.console_width, start.stdout_redirected ? false : os.LocaleIsCp437());
  run.console = &console;
  try {
    // Two nested blocks are needed: the inner one turns bad_alloc into a RunTimeError, which the
    // outer one can catch. Handlers side by side on one try block would let that new error escape.
    try {
      return steps(run, console);
    } catch (const std::bad_alloc&) {
      Raise(ErrorCode::kOutOfMemory);
    }
  } catch (const RunTimeError& error) {
    return on_error(run, start, error);
  }
}

int RunProgram(platform::Platform& os) {
  return RunFramed(
      os,
      [](RunContext& run, ConsoleOutput& console) {
        ProgramSteps(run, console);
        return NormalEnd(run);
      },
      [](RunContext& run, const StartState& start, const RunTimeError& error) {
        return ErrorEnd(run, start, error);
      });
}

}  // namespace brindlex
