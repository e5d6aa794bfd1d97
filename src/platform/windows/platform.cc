// SPDX-License-Identifier: MIT
#include "platform/windows/platform.h"

#include <memory>

namespace brindlex::platform {
namespace windows {

WindowsPlatform::WindowsPlatform() {
  // A drive without a medium, or a failing disk, is reported to the program
  // and never to the user in a dialog.
  win32::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

WindowsPlatform::~WindowsPlatform() {
  if (break_ignored_) RestoreBreak();
}

}  // namespace windows

std::unique_ptr<Platform> NewPlatform() {
  return std::make_unique<windows::WindowsPlatform>();
}

}  // namespace brindlex::platform
