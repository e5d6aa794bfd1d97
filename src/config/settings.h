// SPDX-License-Identifier: MIT
// Settings: the four values of the configuration file.
#ifndef BRINDLEX_CONFIG_SETTINGS_H_
#define BRINDLEX_CONFIG_SETTINGS_H_

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "runtime/run_context.h"
#include "runtime/text_memory.h"

namespace brindlex {

struct Settings {
  HeldText LogFile;
  HeldText ReportFile;
  HeldText Title;
  // Already limited: a value above 20 became 10.
  std::int16_t MaxCallers = 0;

  // What the report's guard and the dry run's warnings look at: the count
  // as the file gives it, before the limit, and the host file brindlex.dat
  // was read from.
  std::int16_t MaxCallersGiven = 0;
  std::optional<platform::FileIdentity> File;
};

// Reads "brindlex.dat" from the current directory on channel 1 and closes
// channel 1 again. Raises the error of the first failure.
Settings LoadSettings(RunContext& run);

}  // namespace brindlex

#endif  // BRINDLEX_CONFIG_SETTINGS_H_
