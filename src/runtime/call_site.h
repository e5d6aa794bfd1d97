// CallSite: where in the source a failing operation was called, for the
// second number of an error location.
#ifndef BRINDLEX_RUNTIME_CALL_SITE_H_
#define BRINDLEX_RUNTIME_CALL_SITE_H_

namespace brindlex {

// Used as a default argument (`CallSite site = CallSite()`), it names
// the caller's call site, as std::source_location::current() would; it is
// built on the compiler built-ins so that every compiler in use takes it.
struct CallSite {
  constexpr CallSite(const char* file_name = __builtin_FILE(),
                     unsigned line_number = __builtin_LINE())
      : file(file_name), line(line_number) {}
  const char* file;
  unsigned line;
};

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CALL_SITE_H_
