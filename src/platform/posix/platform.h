// SPDX-License-Identifier: MIT
// The Platform of Linux. Its parts: the process (posix/process.cc), the
// console and terminals (posix/console.cc), the host mapping (posix/host.cc),
// the files (posix/files.cc) and the serial lines (posix/serial.cc). It is
// written against POSIX but for three calls that only Linux has, each marked
// "Linux:" where it is made: the build's ELF build-id note (process.cc),
// TIOCGDEV for the terminal behind a handle (console.cc) and F_OFD_GETLK for
// the record locks of other processes (files.cc). Another POSIX system needs
// its own means for those three.
#ifndef BRINDLEX_PLATFORM_POSIX_PLATFORM_H_
#define BRINDLEX_PLATFORM_POSIX_PLATFORM_H_

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_calls.h"

namespace brindlex::platform::posix {

// Whether the descriptor is a terminal.
bool IsTerminalDescriptor(int fd);

// Why a directory could not be listed, from the errno of opendir() or, once
// it is open, of readdir(): kPathNotFound when there is no such directory.
// PosixCondition() in posix/files.cc is the one place where errno becomes a
// Condition.
Condition DirectoryReadCondition(int error_number, bool opened);

// Closes a descriptor. On Linux the descriptor is released even when close()
// is interrupted, so EINTR is a completed close and is never repeated.
bool CloseDescriptor(int fd);

class PosixPlatform final : public Platform {
 public:
  // A closed pipe or a file-size limit turns into a failed write, never into
  // the end of the process.
  PosixPlatform();
  // The break key's handling as it was.
  ~PosixPlatform() override;

  // The calls, each in the file of its part: the process, with Conventions
  // and ShellPath (posix/process.cc); the console and terminals, with
  // SetRawMode (posix/console.cc); drive C: and the host mapping
  // (posix/host.cc); files (posix/files.cc); serial lines (posix/serial.cc).
  BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_OVERRIDE)

 private:
  struct RawTerminal {
    termios saved;
    int users;
  };

  // Before the handle's close: the terminal returns to its own mode when
  // the last raw handle on it goes (posix/console.cc).
  void ReleaseRawMode(Handle handle);

  struct sigaction saved_break_ {};
  bool break_ignored_ = false;
  std::optional<std::uint16_t> build_number_;
  std::map<std::uint64_t, RawTerminal> raw_terminals_;  // by terminal
  std::map<Handle, std::uint64_t> raw_handles_;         // handle -> its terminal
  std::optional<bool> locale_is_cp437_;
};

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_PLATFORM_H_
