// SPDX-License-Identifier: MIT
// The command line: the options, recognised wherever they stand, and the
// arguments the run ignores.
#ifndef BRINDLEX_APP_COMMAND_LINE_H_
#define BRINDLEX_APP_COMMAND_LINE_H_

#include <span>
#include <string_view>

#include "platform/platform.h"

namespace brindlex {

enum class Command { kRun, kCheck, kPreview, kWholeReport, kHelp, kVersion, kRefused };

// What the arguments (the program's name not included) ask for. --help and
// --version anywhere win, the first of them; then an argument that looks
// like an option and is none refuses the command line: one that begins
// with '-' (but "-" alone), or with '/' where the host takes such options
// ("/?" is --help there); and so does --whole-report without the FILE that
// follows it (the next argument, whatever it is), given twice, or with
// --check or --preview. Then --whole-report, its FILE stored in *file; then
// --preview, which includes --check; then --check. "--" ends the options:
// what follows it is not looked at. Every other argument is ignored, as the
// run takes none.
Command CommandOf(std::span<const std::string_view> arguments,
                  const platform::HostConventions& host, std::string_view* file = nullptr);

// The text of --version and of --help, LF line ends, plain ASCII.
inline constexpr std::string_view kVersionText = "brindlex " BRINDLEX_VERSION "\n";
extern const std::string_view kHelpText;
// What a refused command line writes to standard error.
extern const std::string_view kRefusalText;

// The exit status of a refused command line.
inline constexpr int kUsageExitStatus = 2;

// Carries out the command and returns the process's exit status; file is
// --whole-report's FILE.
int RunCommand(platform::Platform& os, Command command, std::string_view file = {});

}  // namespace brindlex

#endif  // BRINDLEX_APP_COMMAND_LINE_H_
