// SPDX-License-Identifier: MIT
#include "platform/processor.h"

#if defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace brindlex::platform {

// Settled at build time except on 32-bit ARM Linux, where each call tests one bit of the kernel's
// auxiliary vector.
bool ProcessorHasNeon() {
#if defined(__aarch64__)
  return true;
#elif defined(__arm__) && defined(__linux__)
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
  return false;
#endif
}

}  // namespace brindlex::platform
