// SPDX-License-Identifier: MIT
// The POSIX platform's console: standard output, terminals, raw mode and the
// key wait.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/posix/pty_session.h"
#include "support/test_support.h"
#include "testkit/posix/testing.h"

namespace brindlex::platform {
namespace {

TEST_F(PosixPlatformTest, OutputToAClosedPipeFailsWithoutKilling) {
  const int status = InChild([] {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) return 100;
    close(ends[0]);
    close(ends[1]);
    signal(SIGPIPE, SIG_DFL);
    auto os = NewPlatform();
    return os->WriteStandardOutput("lost") ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

// A pseudo-terminal pair; the test skips where none can be had (its suite's name gives it
// the label pty).
class PosixPlatformAtATerminal : public PosixPlatformTest {
 protected:
  void SetUp() override {
    if (const std::string why = brindlex::testing::NoPseudoTerminal(); !why.empty()) {
      GTEST_SKIP() << why;
    }
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
    slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool IsRaw() {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0 && (now.c_oflag & OPOST) == 0;
  }
  bool IsOriginal() {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
           now.c_oflag == original_.c_oflag;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  termios original_{};
};

TEST_F(PosixPlatformAtATerminal, RawModeLastsUntilTheLastHandleOnTheTerminalCloses) {
  OpenedFile first, second;
  ASSERT_EQ(Name(os_->OpenForReading(slave_path_, &first)), "kOk");
  ASSERT_EQ(Name(os_->OpenForWriting(slave_path_, &second)), "kOk");
  EXPECT_TRUE(first.character_device);
  ASSERT_EQ(Name(os_->SetRawMode(first.handle)), "kOk");
  ASSERT_EQ(Name(os_->SetRawMode(second.handle)), "kOk");
  EXPECT_TRUE(IsRaw());
  os_->Close(first.handle);
  EXPECT_TRUE(IsRaw());
  os_->Close(second.handle);
  EXPECT_TRUE(IsOriginal());
}

TEST_F(PosixPlatformAtATerminal, TerminalColumnsComeFromTheTerminal) {
  struct Case {
    unsigned short columns;
    int expected;
  } const cases[] = {{132, 132}, {40, 40}, {0, 0}};
  for (const Case& c : cases) {
    const winsize size{24, c.columns, 0, 0};
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(InChild([&] {
                if (dup2(slave_, STDOUT_FILENO) < 0) return 255;
                auto os = NewPlatform();
                return os->IsTerminal(StandardStream::kOutput) ? os->TerminalColumns() : 254;
              }),
              c.expected)
        << c.columns;
  }
  EXPECT_EQ(InChild([&] {
              const int file = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT, 0666);
              if (file < 0 || dup2(file, STDOUT_FILENO) < 0) return 255;
              auto os = NewPlatform();
              return os->IsTerminal(StandardStream::kOutput) ? 254 : os->TerminalColumns();
            }),
            0);
}

TEST_F(PosixPlatformAtATerminal, KeyWaitTakesOneFreshKeyAndRestoresTheTerminal) {
  // The child makes the terminal its own, so a Ctrl-C read with signal keys
  // on would kill it. 1: termios changed, 2: typed-ahead or leftover bytes.
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(90);
    signal(SIGINT, SIG_DFL);
    if (setsid() < 0) _exit(100);
    const int terminal = open(slave_path_.c_str(), O_RDWR);
    if (terminal < 0 || dup2(terminal, STDIN_FILENO) < 0) _exit(101);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    // Typed ahead of the wait, and seen to have arrived: the wait must
    // discard it. A whole line, since a terminal with line input counts
    // only whole lines as pending.
    if (write(master_, "typed ahead\n", 12) != 12) _exit(102);
    for (int pending = 0; pending == 0;) {
      if (ioctl(STDIN_FILENO, FIONREAD, &pending) != 0) _exit(103);
      if (pending == 0) SleepMilliseconds(1);
    }
    auto os = NewPlatform();
    os->WaitForKey();
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag != before.c_lflag || after.c_cc[VMIN] != before.c_cc[VMIN] ||
        after.c_cc[VTIME] != before.c_cc[VTIME]) {
      _exit(1);
    }
    SleepMilliseconds(800);
    int pending = -1;
    _exit(ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0 ? 0 : 2);
  }
  // The key comes once the wait reads, after its pause and discard, however
  // slowly the child got there.
  ASSERT_TRUE(brindlex::testing::WaitUntil(
      [&] { return brindlex::testing::IsReadingStandardInput(pid); }, 60));
  ASSERT_EQ(write(master_, "\x03[A", 3), 3);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace brindlex::platform
