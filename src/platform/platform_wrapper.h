// SPDX-License-Identifier: MIT
// PlatformWrapper: a Platform that hands every call to another one. A
// wrapper that changes some calls derives from it and overrides only those;
// every call of the list (platform_calls.h) is forwarded here, for every
// wrapper.
#ifndef BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_
#define BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_calls.h"

namespace brindlex::platform {

class PlatformWrapper : public Platform {
 public:
  // REQUIRES: target outlives the wrapper.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

#define BRINDLEX_PLATFORM_FORWARD(Result, Name, Parameters, Arguments, Record) \
  Result Name Parameters override {                                            \
    return target_.Name Arguments;                                             \
  }
  BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_FORWARD)
#undef BRINDLEX_PLATFORM_FORWARD

 private:
  // Not owned: destroying the wrapper leaves the target alone. Being a reference, it cannot be
  // null or moved to another platform later.
  Platform& target_;
};

// A Platform call missing from the list is not forwarded and leaves the
// wrapper abstract.
static_assert(!std::is_abstract_v<PlatformWrapper>,
              "every Platform call must have its row in platform_calls.h");

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_
