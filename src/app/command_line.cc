// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "app/check_run.h"
#include "app/program.h"
#include "app/report_preview.h"
#include "app/whole_report.h"

namespace brindlex {

// The manual's OPTIONS section gives each option the same description; a
// test holds them together.
const std::string_view kHelpText =
    "Usage: brindlex [--check | --preview | --whole-report FILE | --help | --version]\n"
    "\n"
    "Writes the last-callers report of a bulletin board. Run it in the board's\n"
    "directory: it reads brindlex.dat there, which names the caller log, the\n"
    "report file, the title and how many callers to keep, scans the caller log\n"
    "and writes the report. Exit status 0 after a complete run, 255 after an\n"
    "error.\n"
    "\n"
    "  --check    Dry run: read brindlex.dat and scan the caller log as a run\n"
    "             does, but never open, create or change the report. Shows the\n"
    "             settings and what the scan found, or where a run fails, and\n"
    "             warns about a board that is valid but suspicious. Exit status\n"
    "             0 when all is well, 1 after warnings, 255 after an error.\n"
    "  --preview  What --check does, then the report a run would write, as\n"
    "             callers will see it, in the terminal's characters.\n"
    "  --whole-report FILE\n"
    "             Whether FILE is a whole report, as a run writes it: exit\n"
    "             status 0 when it is, 1 when not (with the reason on standard\n"
    "             error). The event scripts publish a copy only when it is.\n"
    "             Nothing else is read or written.\n"
    "  --help     Show a short usage text.\n"
    "  --version  Show the version number.\n"
    "\n"
    "Options count wherever they stand; -- ends them. Any other argument that\n"
    "begins with - (on Windows also /, where /? is --help) is refused, with\n"
    "exit status 2; other arguments are ignored.\n"
    "The manual: " BRINDLEX_MANUAL ".\n";

// The first line repeats the usage line of kHelpText, and a test compares this whole text byte for
// byte, so a new option has to be added in all three places.
const std::string_view kRefusalText =
    "Usage: brindlex [--check | --preview | --whole-report FILE | --help | --version]\n"
    "Try 'brindlex --help'.\n";

// One pass only collects what was seen; the choice is made after the loop, so the order of the
// options matters only between --help and --version. *file is written only when a --whole-report
// has an argument after it, and keeps its old value otherwise; a null file is allowed and drops
// the name.
Command CommandOf(std::span<const std::string_view> arguments,
                  const platform::HostConventions& host, std::string_view* file) {
  // kRun also stands for "neither seen yet", which is what lets the first of the two win below.
  Command text = Command::kRun;  // --help or --version, the first given
  bool refused = false;
  bool check = false;
  bool preview = false;
  int whole_reports = 0;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string_view argument = arguments[k];
    if (argument == "--") break;
    if (argument == "--whole-report") {
      // Its FILE is a name whatever it looks like: "-x" or "--" too.
      if (++k == arguments.size()) {
        // The option was the last argument. k now equals the size, so the loop ends after this.
        refused = true;
      } else if (++whole_reports == 1 && file != nullptr) {
        *file = arguments[k];
      }
      // argument still holds "--whole-report" here, so falling through would reach the test for a
      // leading '-' and refuse the option itself.
      continue;
    }
    // "/?" has to be matched before the refusal of a leading '/' below. Where slash_options is
    // false it matches no branch and is ignored.
    if (argument == "--help" || (host.slash_options && argument == "/?")) {
      if (text == Command::kRun) text = Command::kHelp;
    } else if (argument == "--version") {
      if (text == Command::kRun) text = Command::kVersion;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--preview") {
      preview = true;
    } else if ((argument.starts_with('-') && argument != "-") ||
               (host.slash_options && argument.starts_with('/'))) {
      // A lone "-" is let through as an ordinary argument, but a lone "/" is refused where
      // slash_options is set.
      refused = true;
    }
  }
  // Tested before refused, so that "--chek --help" still shows the help.
  if (text != Command::kRun) return text;
  if (refused || whole_reports > 1 || (whole_reports == 1 && (check || preview))) {
    return Command::kRefused;
  }
  if (whole_reports == 1) return Command::kWholeReport;
  // Tested before check, so "--check --preview" gives kPreview in either order.
  if (preview) return Command::kPreview;
  return check ? Command::kCheck : Command::kRun;
}

// Only kRun leaves the switch, to the real run at the end; each other command returns from its own
// case. The help, version and refusal cases only write a text, so they need no brindlex.dat.
int RunCommand(platform::Platform& os, Command command, std::string_view file) {
  switch (command) {
    case Command::kVersion: os.WriteStandardOutput(kVersionText); return 0;
    case Command::kHelp: os.WriteStandardOutput(kHelpText); return 0;
    case Command::kRefused: os.WriteStandardError(kRefusalText); return kUsageExitStatus;
    case Command::kCheck: return RunCheck(os);
    case Command::kPreview: return RunPreview(os);
    case Command::kWholeReport: return RunWholeReportCheck(os, std::string(file));
    case Command::kRun: break;
  }
  return RunProgram(os);
}

}  // namespace brindlex
