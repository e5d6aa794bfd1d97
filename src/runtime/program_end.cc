// SPDX-License-Identifier: MIT
#include "runtime/program_end.h"

#include "runtime/channels.h"

namespace brindlex {
namespace {

// Ends a run, after an error or normally: both ways close the channels, restore the break key and
// return an exit status. The error way reports first and carries on past failed closes.
std::string Hex4(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  // Filled from the last digit back, since each step takes the low four bits: 0x1A2F yields F, 2,
  // A, 1. Small values keep their leading zeros.
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace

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

int ErrorEnd(RunContext& run, const StartState& start, const RunTimeError& error, CallSite site) {
  // Read once, so that every report of this ending shows the same number.
  const std::uint16_t build_number = run.os.BuildNumber();
  run.os.WriteStandardOutput(ErrorReport(build_number, error));
  CloseAllChannelsReporting(
      run,
      [&](const RunTimeError& close_error) {
        run.os.WriteStandardOutput(ErrorReport(build_number, close_error));
      },
      site);
  // With either stream redirected, neither the prompt nor the wait takes place.
  if (!start.stdin_redirected && !start.stdout_redirected) {
    run.os.WriteStandardOutput("\r\nHit any key to return to system");
    run.os.WaitForKey();
    run.os.WriteStandardOutput("\r\n");
  }
  run.os.RestoreBreak();
  return kErrorExitStatus;
}

int NormalEnd(RunContext& run, CallSite site) {
  CloseAllChannels(run, site);
  run.os.RestoreBreak();
  return kNormalExitStatus;
}

}  // namespace brindlex
