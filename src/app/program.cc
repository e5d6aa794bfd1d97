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

constexpr int kLogChannel = 1;

// The steps up to the written report; NormalEnd then closes every channel.
// Every failure is a RunTimeError that leaves here at once.
void RunSteps(RunContext& run, ConsoleOutput& console) {
  console.ConsoleWrite(kBanner);
  console.ConsoleEndLine();
  console.ConsoleEndLine();
  console.ConsoleWrite("\xFE Reading --> Brindlex.dat");
  console.ConsoleEndLine();

  RecentCallers callers;
  const Settings settings = LoadSettings(run);
  callers.Capacity = settings.MaxCallers;

  console.ConsoleWrite("\xFE Reading --> ");
  console.ConsoleWrite(settings.LogFile.view());
  console.ConsoleEndLine();
  FileChannel& log = OpenForInput(run, settings.LogFile.view(), kLogChannel);
  FileChannel& report = OpenReport(run, settings.ReportFile.view());

  ScanCallerLog(run, log, callers);

  console.ConsoleWrite("\xFE Writing --> ");
  console.ConsoleWrite(settings.ReportFile.view());
  console.ConsoleEndLine();
  WriteReport(run, report, settings.Title.view(), callers);
}

}  // namespace

int RunProgram(platform::Platform& os) {
  // The memory a run needs is taken before anything is shown: a system that
  // cannot grant it gets only "Out of memory", no error location, no key
  // wait, and exit status 0.
  std::optional<RunContext> context;
  try {
    context.emplace(os);
  } catch (const std::bad_alloc&) {
    os.WriteStandardOutput("Out of memory");
    return kNormalExitStatus;
  }
  RunContext& run = *context;
  const StartState start = ProgramStart(os);
  ConsoleWriter console(os,
                        start.stdout_redirected ? ConsoleForm::kRedirected : ConsoleForm::kScreen,
                        start.console_width, start.stdout_redirected ? false : os.LocaleIsCp437());
  run.console = &console;
  try {
    try {
      RunSteps(run, console);
      return NormalEnd(run);
    } catch (const std::bad_alloc&) {
      // The host ran out of memory in the middle of the run: a numbered
      // failure, never a success.
      Raise(ErrorCode::kOutOfMemory);
    }
  } catch (const RunTimeError& error) {
    return ErrorEnd(run, start, error);
  }
}

}  // namespace brindlex
