// SPDX-License-Identifier: MIT
// PtySession: the brindlex executable run on a pseudo-terminal, as a user at
// a console would run it.
#ifndef BRINDLEX_TESTS_SUPPORT_POSIX_PTY_SESSION_H_
#define BRINDLEX_TESTS_SUPPORT_POSIX_PTY_SESSION_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace brindlex::testing {

struct PtyOptions {
  bool stdin_on_terminal = true;       // else /dev/null
  bool stdout_on_terminal = true;      // else a file, see RedirectedOutput()
  std::string environment;             // one "NAME=value" entry, added to PATH
  std::vector<std::string> arguments;  // after the program's name
};

// Why this machine gives a process no pseudo-terminal (none can be opened, or its
// terminal end cannot, as in a build chroot without /dev/pts), or "" when it gives one.
std::string NoPseudoTerminal();

// The fixture of the tests that run the program on a PtySession: each skips, with the
// reason, where the machine gives no pseudo-terminal. The ending of the suite's name,
// AtATerminal, gives these tests their CTest label (pty).
class ProgramAtATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = NoPseudoTerminal(); !why.empty()) GTEST_SKIP() << why;
  }
};

class PtySession {
 public:
  PtySession(const std::string& directory, const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads the terminal until `text` has appeared or the time is up; true when
  // it appeared. Everything read is kept in Screen().
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit);
  // Reads what the terminal shows for `period`.
  void Drain(std::chrono::milliseconds period);
  // Types bytes on the terminal.
  void Type(const std::string& bytes);
  void Signal(int signal);
  // Waits until the process is blocked reading standard input (the key
  // wait's read, after its pause and its discard); true when it is.
  bool WaitUntilReadingInput(std::chrono::milliseconds limit);
  // Waits until the process is blocked reading the terminal through any
  // descriptor (a channel opened on it, such as KYBD:); true when it is.
  bool WaitUntilReadingTheTerminal(std::chrono::milliseconds limit);
  // Whether the process still runs.
  bool Running();
  // Waits for the process to end and reads what it left on the terminal; its
  // exit status, or 128 + signal, or -1 when it did not end in time (it is
  // then killed).
  int Wait(std::chrono::milliseconds limit);

  const std::string& Screen() const { return screen_; }
  // What went to standard output when it was redirected to a file.
  std::string RedirectedOutput() const;

 private:
  // Waits until `blocked` holds for the process, which reads what the
  // terminal shows meanwhile; false when it ends first or the time is up.
  bool WaitUntilBlocked(bool (*blocked)(pid_t), std::chrono::milliseconds limit);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string screen_;
  std::string output_file_;
};

// Whether process `pid` is blocked in a read of its standard input, as
// /proc/PID/syscall shows it. A test that types a key only then cannot have
// it discarded as typed ahead, however slowly the process got there.
bool IsReadingStandardInput(pid_t pid);
// Whether process `pid` is blocked in a read of a descriptor open on the
// same terminal (or file) as its standard input.
bool IsReadingTheTerminal(pid_t pid);

}  // namespace brindlex::testing

#endif  // BRINDLEX_TESTS_SUPPORT_POSIX_PTY_SESSION_H_
