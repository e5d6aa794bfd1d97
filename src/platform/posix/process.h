// The process side of the POSIX platform: the environment, the signals that
// must not end or interrupt a run, and the number that names the build.
#ifndef BRINDLEX_PLATFORM_POSIX_PROCESS_H_
#define BRINDLEX_PLATFORM_POSIX_PROCESS_H_

#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex::platform::posix {

class Process {
 public:
  // A closed pipe or a file-size limit turns into a failed write, never into
  // the end of the process.
  Process();
  // The break key's handling as it was.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  static std::optional<std::string> Environment(std::string_view name);
  void IgnoreBreak();
  void RestoreBreak();
  std::uint16_t BuildNumber();

 private:
  struct sigaction saved_break_ {};
  bool break_ignored_ = false;
  std::optional<std::uint16_t> build_number_;
};

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_PROCESS_H_
