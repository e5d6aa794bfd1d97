// SPDX-License-Identifier: MIT
// The host name of a component that comes from a DOS name, on every host.
#ifndef BRINDLEX_PLATFORM_HOST_NAME_H_
#define BRINDLEX_PLATFORM_HOST_NAME_H_

#include <string_view>

namespace brindlex::platform {

// The component without its trailing points and spaces: DOS stores
// "LASTTEN." and "LASTTEN " as LASTTEN, and a host name that ends in either
// is one that other programs cannot reach. Empty when nothing else is left,
// a name no host file can have.
inline std::string_view HostSpelling(std::string_view component) {
  const std::size_t end = component.find_last_not_of(". ");
  return end == std::string_view::npos ? std::string_view() : component.substr(0, end + 1);
}

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_HOST_NAME_H_
