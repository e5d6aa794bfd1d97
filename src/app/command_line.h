// The command line: the run takes no arguments, and three options are
// recognised when one of them is the only argument.
#ifndef BRINDLEX_APP_COMMAND_LINE_H_
#define BRINDLEX_APP_COMMAND_LINE_H_

#include <span>
#include <string_view>

#include "platform/platform.h"

namespace brindlex {

enum class Command { kRun, kCheck, kHelp, kVersion };

// What the arguments (the program's name not included) ask for: an option
// counts only when it is the only argument; anything else is the run, with
// the arguments ignored.
Command CommandOf(std::span<const std::string_view> arguments);

// The text of --version and of --help, LF line ends, plain ASCII.
inline constexpr std::string_view kVersionText = "brindlex " BRINDLEX_VERSION "\n";
extern const std::string_view kHelpText;

// Carries out the command and returns the process's exit status.
int RunCommand(platform::Platform& os, Command command);

}  // namespace brindlex

#endif  // BRINDLEX_APP_COMMAND_LINE_H_
