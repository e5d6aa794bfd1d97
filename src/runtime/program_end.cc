#include "runtime/program_end.h"

#include <string_view>

#include "runtime/channels.h"

namespace brindlex {
namespace {

std::string Hex4(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace

StartState ProgramStart(platform::Platform& os) {
  if (const auto value = os.Environment("NO87")) {
    const std::size_t start = value->find_first_not_of(' ');
    if (start != std::string::npos) os.WriteStandardOutput(value->substr(start) + "\r\n");
  }
  StartState state;
  state.stdout_redirected = !os.IsTerminal(platform::StandardStream::kOutput);
  state.stdin_redirected = !os.IsTerminal(platform::StandardStream::kInput);
  os.IgnoreBreak();
  if (!state.stdout_redirected) {
    if (const int columns = os.TerminalColumns(); columns > 0) state.console_width = columns;
  }
  return state;
}

std::string ErrorReport(std::uint16_t build_number, const RunTimeError& error) {
  std::string report = "\r\n";
  report += ErrorText(error.number());
  report += " in module BRINDLEX at address ";
  report += Hex4(build_number);
  report += ':';
  report += Hex4(error.site());
  report += "\r\n";
  return report;
}

int ErrorEnd(RunContext& run, const StartState& start, const RunTimeError& error) {
  const std::uint16_t build_number = run.os.BuildNumber();
  run.os.WriteStandardOutput(ErrorReport(build_number, error));
  CloseAllChannelsReporting(run, [&](const RunTimeError& close_error) {
    run.os.WriteStandardOutput(ErrorReport(build_number, close_error));
  });
  if (!start.stdin_redirected && !start.stdout_redirected) {
    run.os.WriteStandardOutput("\r\nHit any key to return to system");
    run.os.WaitForKey();
    run.os.WriteStandardOutput("\r\n");
  }
  run.os.RestoreBreak();
  return kErrorExitStatus;
}

int NormalEnd(RunContext& run) {
  CloseAllChannels(run);
  run.os.RestoreBreak();
  return kNormalExitStatus;
}

}  // namespace brindlex
