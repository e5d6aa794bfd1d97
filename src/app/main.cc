// SPDX-License-Identifier: MIT
// brindlex: reads "brindlex.dat" in the current directory, scans the caller
// log it names and writes the report of the last callers. The options
// (command_line.h) count wherever they stand; other arguments are ignored.
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto platform = brindlex::platform::NewPlatform();
  std::string_view file;
  const brindlex::Command command = brindlex::CommandOf(arguments, platform->Conventions(), &file);
  return brindlex::RunCommand(*platform, command, file);
}
