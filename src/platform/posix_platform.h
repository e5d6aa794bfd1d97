// PosixPlatform: the Platform of Linux and other POSIX systems.
#ifndef BRINDLEX_PLATFORM_POSIX_PLATFORM_H_
#define BRINDLEX_PLATFORM_POSIX_PLATFORM_H_

#include <memory>

#include "platform/platform.h"

namespace brindlex::platform {

// The platform of this process. Only one should exist at a time.
std::unique_ptr<Platform> NewPosixPlatform();

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_POSIX_PLATFORM_H_
