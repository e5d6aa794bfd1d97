// The console and terminals of the POSIX platform: the standard streams, the
// terminal's width and code set, the key wait, and the raw mode of terminal
// handles with its restoring at their close.
#ifndef BRINDLEX_PLATFORM_POSIX_CONSOLE_H_
#define BRINDLEX_PLATFORM_POSIX_CONSOLE_H_

#include <termios.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace brindlex::platform::posix {

bool IsTerminalDescriptor(int fd);

class Console {
 public:
  bool IsTerminal(StandardStream stream);
  int TerminalColumns();
  bool LocaleIsCp437();
  bool WriteStandardOutput(std::string_view bytes);
  bool WriteStandardError(std::string_view bytes);
  void WaitForKey();

  // Raw transfer on a terminal handle until ReleaseRawMode(handle); nothing
  // on other handles.
  Condition SetRawMode(Handle handle);
  // Before the handle's close: the terminal returns to its own mode when
  // the last raw handle on it goes.
  void ReleaseRawMode(Handle handle);

 private:
  struct RawTerminal {
    termios saved;
    int users;
  };

  std::map<std::uint64_t, RawTerminal> raw_terminals_;  // by terminal
  std::map<Handle, std::uint64_t> raw_handles_;         // handle -> its terminal
  std::optional<bool> locale_is_cp437_;
};

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_CONSOLE_H_
