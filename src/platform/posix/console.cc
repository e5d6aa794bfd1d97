// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/ascii.h"
#include "platform/posix/retry.h"
#include "platform/posix/termios.h"

namespace brindlex::platform::posix {
namespace {

// The terminal behind a handle: /dev/tty and the terminal's own node are
// one terminal. Linux: TIOCGDEV names the terminal behind /dev/tty too.
std::uint64_t TerminalOf(int fd) {
  unsigned int device = 0;
  if (RetryInterrupted([&] { return ioctl(fd, TIOCGDEV, &device); }) == 0) return device;
  struct stat status {};
  if (RetryInterrupted([&] { return fstat(fd, &status); }) == 0) {
    return static_cast<std::uint64_t>(status.st_rdev);
  }
  return 0;
}

bool QueryLocaleIsCp437() {
  // A locale object of its own leaves the process's C locale alone, so no
  // byte handling elsewhere starts to depend on the user's locale.
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (locale == locale_t{}) return false;
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  for (char& c : codeset) c = Capital(c);
  return codeset == "IBM437" || codeset == "CP437";
}

}  // namespace

bool IsTerminalDescriptor(int fd) {
  // isatty() may leave errno alone when it answers 0, so an EINTR left over
  // from an earlier call is cleared first.
  return RetryInterrupted([&] {
           errno = 0;
           return isatty(fd) == 1 ? 1 : -1;
         }) == 1;
}

bool PosixPlatform::IsTerminal(StandardStream stream) {
  return IsTerminalDescriptor(stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO);
}

int PosixPlatform::TerminalColumns() {
  if (!IsTerminalDescriptor(STDOUT_FILENO)) return 0;
  winsize size{};
  if (RetryInterrupted([&] { return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size); }) != 0) return 0;
  return size.ws_col;
}

bool PosixPlatform::LocaleIsCp437() {
  if (!locale_is_cp437_) locale_is_cp437_ = QueryLocaleIsCp437();
  return *locale_is_cp437_;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = RetryInterrupted([&] { return write(fd, bytes.data(), bytes.size()); });
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool PosixPlatform::WriteStandardOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes);
}

bool PosixPlatform::WriteStandardError(std::string_view bytes) {
  return WriteAll(STDERR_FILENO, bytes);
}

void PosixPlatform::WaitForKey() {
  timespec pause{0, 100'000'000};
  RetryInterrupted([&] { return nanosleep(&pause, &pause); });
  RetryInterrupted([] { return tcflush(STDIN_FILENO, TCIFLUSH); });
  termios saved{};
  if (RetryInterrupted([&] { return tcgetattr(STDIN_FILENO, &saved); }) != 0) return;
  termios key = saved;
  key.c_lflag &= ~Flags(ICANON | ECHO | ISIG);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  if (RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &key); }) == 0) {
    char bytes[64];
    RetryInterrupted([&] { return read(STDIN_FILENO, bytes, 1); });
    // The rest of a key that sends several bytes arrives at once; a pause
    // of a tenth of a second ends it.
    key.c_cc[VMIN] = 0;
    key.c_cc[VTIME] = 1;
    if (RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &key); }) == 0) {
      for (int reads = 0; reads < 1024; ++reads) {
        if (RetryInterrupted([&] { return read(STDIN_FILENO, bytes, sizeof bytes); }) <= 0) {
          break;
        }
      }
    }
  }
  RetryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &saved); });
}

Condition PosixPlatform::SetRawMode(Handle handle) {
  if (!IsTerminalDescriptor(handle) || raw_handles_.contains(handle)) return Condition::kOk;
  const std::uint64_t terminal = TerminalOf(handle);
  if (auto found = raw_terminals_.find(terminal); found != raw_terminals_.end()) {
    ++found->second.users;
    raw_handles_.emplace(handle, terminal);
    return Condition::kOk;
  }
  termios saved{};
  if (RetryInterrupted([&] { return tcgetattr(handle, &saved); }) != 0) return Condition::kIoError;
  termios raw = saved;
  raw.c_lflag &= ~Flags(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~Flags(ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_oflag &= ~Flags(OPOST);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &raw); }) != 0) {
    return Condition::kIoError;
  }
  raw_terminals_.emplace(terminal, RawTerminal{saved, 1});
  raw_handles_.emplace(handle, terminal);
  return Condition::kOk;
}

void PosixPlatform::ReleaseRawMode(Handle handle) {
  const auto raw = raw_handles_.find(handle);
  if (raw == raw_handles_.end()) return;
  if (auto terminal = raw_terminals_.find(raw->second); terminal != raw_terminals_.end()) {
    if (--terminal->second.users == 0) {
      RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &terminal->second.saved); });
      raw_terminals_.erase(terminal);
    }
  }
  raw_handles_.erase(raw);
}

}  // namespace brindlex::platform::posix
