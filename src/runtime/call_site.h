// SPDX-License-Identifier: MIT
// CallSite: where in the source a failing operation was called, for the
// second number of an error location.
#ifndef BRINDLEX_RUNTIME_CALL_SITE_H_
#define BRINDLEX_RUNTIME_CALL_SITE_H_

#include <cstddef>

namespace brindlex {

// Used as a default argument (`CallSite site = CallSite()`), it names
// the caller's call site, as std::source_location::current() would; it is
// built on the compiler built-ins so that every compiler in use takes it.
// The line fills its word, so that a site passed in registers is built with
// two plain moves.
struct CallSite {
  constexpr CallSite(const char* file_name = __builtin_FILE(),
                     std::size_t line_number = __builtin_LINE())
      : file(file_name), line(line_number) {}
  const char* file;
  std::size_t line;
};

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CALL_SITE_H_
