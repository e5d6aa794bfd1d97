#include "app/command_line.h"

#include "app/check_run.h"
#include "app/program.h"

namespace brindlex {

// The manual's OPTIONS section gives each option the same description; a
// test holds them together.
const std::string_view kHelpText =
    "Usage: brindlex [--check | --help | --version]\n"
    "\n"
    "Writes the last-callers report of a bulletin board. Run it in the board's\n"
    "directory: it reads brindlex.dat there, which names the caller log, the\n"
    "report file, the title and how many callers to keep, scans the caller log\n"
    "and writes the report. Exit status 0 after a complete run, 255 after an\n"
    "error.\n"
    "\n"
    "  --check    Dry run: read brindlex.dat and scan the caller log as a run\n"
    "             does, but never open, create or change the report. Shows the\n"
    "             settings and what the scan found, or where a run fails.\n"
    "  --help     Show a short usage text.\n"
    "  --version  Show the version number.\n"
    "\n"
    "An option counts only as the only argument; other arguments are ignored.\n"
    "The manual: " BRINDLEX_MANUAL ".\n";

Command CommandOf(std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return Command::kRun;
  if (arguments[0] == "--check") return Command::kCheck;
  if (arguments[0] == "--help") return Command::kHelp;
  if (arguments[0] == "--version") return Command::kVersion;
  return Command::kRun;
}

int RunCommand(platform::Platform& os, Command command) {
  switch (command) {
    case Command::kVersion: os.WriteStandardOutput(kVersionText); return 0;
    case Command::kHelp: os.WriteStandardOutput(kHelpText); return 0;
    case Command::kCheck: return RunCheck(os);
    case Command::kRun: break;
  }
  return RunProgram(os);
}

}  // namespace brindlex
