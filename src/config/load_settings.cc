// SPDX-License-Identifier: MIT
#include "config/field_reader.h"
#include "config/settings.h"
#include "runtime/channels.h"

namespace brindlex {
namespace {

constexpr int kSettingsChannel = 1;
constexpr std::int16_t kMostCallers = 20;
// What a count above the most becomes: ten, not twenty.
constexpr std::int16_t kCallersWhenTooMany = 10;

}  // namespace

// A failed read leaves channel 1 open; the end of the run closes it.
Settings LoadSettings(RunContext& run) {
  FileChannel& channel = OpenForInput(run, "brindlex.dat", kSettingsChannel);
  Settings settings;
  settings.LogFile = ReadTextField(run, channel);
  settings.ReportFile = ReadTextField(run, channel);
  settings.Title = ReadTextField(run, channel);
  settings.MaxCallers = ReadIntegerField(run, channel);
  settings.MaxCallersGiven = settings.MaxCallers;
  settings.File = channel.identity;
  CloseChannel(run, kSettingsChannel);
  if (settings.MaxCallers > kMostCallers) settings.MaxCallers = kCallersWhenTooMany;
  return settings;
}

}  // namespace brindlex
