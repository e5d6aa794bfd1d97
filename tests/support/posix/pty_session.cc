// SPDX-License-Identifier: MIT
#include "support/posix/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {

// Runs the program on a pseudo-terminal whose master side the test holds, to read the screen and
// type keys. The constructor forks a child that takes the slave side as its controlling terminal
// and then execs. WaitFor() is the one place that reads the master, and it appends to screen_;
// Drain(), Wait() and the waits for a blocked read go through it, so the program's output keeps
// flowing while a test waits. Running() and Wait() reap the child and set ended_, after which the
// destructor no longer signals the pid.
std::string NoPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::string("no pseudo-terminal: posix_openpt: ") + std::strerror(errno);
  std::string why;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    // The message is built before close(master) below, which could change errno.
    why = std::string("no pseudo-terminal: grantpt/unlockpt: ") + std::strerror(errno);
  } else if (const char* name = ptsname(master); name == nullptr) {
    why = std::string("no pseudo-terminal: ptsname: ") + std::strerror(errno);
  } else if (const int slave = open(name, O_RDWR | O_NOCTTY); slave < 0) {
    why = std::string("no pseudo-terminal: ") + name + ": " + std::strerror(errno);
  } else {
    close(slave);
  }
  close(master);
  return why;
}

PtySession::PtySession(const std::string& directory, const PtyOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string slave_name = ptsname(master_);
  char pattern[] = "/tmp/brindlex-pty-XXXXXX";
  // mkstemp creates the file in the parent, so the child can open it without O_CREAT. It exists
  // even when standard output stays on the terminal, and RedirectedOutput() is then empty.
  const int out_fd = mkstemp(pattern);
  if (out_fd < 0) throw std::runtime_error("mkstemp failed");
  close(out_fd);
  output_file_ = pattern;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can acquire one, so setsid has to come
    // before TIOCSCTTY.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    const int in = options.stdin_on_terminal ? slave : open("/dev/null", O_RDONLY);
    const int out = options.stdout_on_terminal ? slave : open(output_file_.c_str(), O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    // Standard error is on the terminal whatever the options say.
    dup2(slave, 2);
    close(master_);
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    if (!options.environment.empty()) env.push_back(options.environment);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = ProgramCommand();
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  unlink(output_file_.c_str());
}

// The search covers everything read since the start, so text that was shown earlier returns true
// at once, without a read.
bool PtySession::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (screen_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd poll_fd = {master_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the loop's head, where the time left is worked
    // out again.
    if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    // Once the last slave descriptor is closed, Linux fails the read with EIO; waiting longer
    // could bring nothing more.
    if (got <= 0) return screen_.find(text) != std::string::npos;
    screen_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

void PtySession::Drain(std::chrono::milliseconds period) {
  // The text waited for is one NUL byte, made by count: the literal "\0" would convert to an empty
  // string, which is found immediately, and nothing would be read.
  WaitFor(std::string(1, '\0'), period);
}

// Bytes written to the master arrive as terminal input, so an echo, if the terminal has it on,
// shows up in Screen().
void PtySession::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot type on the terminal");
  }
}

void PtySession::Signal(int signal) {
  // The signal goes straight to the process and does not depend on how the terminal treats its
  // interrupt character.
  kill(pid_, signal);
}

bool PtySession::WaitUntilReadingInput(std::chrono::milliseconds limit) {
  return WaitUntilBlocked(IsReadingStandardInput, limit);
}

bool PtySession::WaitUntilReadingTheTerminal(std::chrono::milliseconds limit) {
  return WaitUntilBlocked(IsReadingTheTerminal, limit);
}

bool PtySession::WaitUntilBlocked(bool (*blocked)(pid_t), std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The state is tested before the time, so even a limit of zero gets one look. Draining between
  // looks is both the pause and what keeps the program from stalling on a full terminal.
  while (!blocked(pid_)) {
    if (!Running() || std::chrono::steady_clock::now() > deadline) return false;
    Drain(std::chrono::milliseconds(10));
  }
  return true;
}

bool IsReadingTheTerminal(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream syscall(proc + "/syscall");
  std::string number;
  std::string descriptor;
  // For a process that is not blocked, the file holds just the word "running", so the second
  // extraction fails and the answer is false.
  if (!(syscall >> number >> descriptor) || number != "0") return false;
  std::error_code error;
  // The descriptor is shown in hexadecimal, so "0x3" leads to the link fd/3. Comparing link
  // targets rather than numbers recognises a terminal that was opened a second time.
  const auto read_from = std::filesystem::read_symlink(
      proc + "/fd/" + std::to_string(std::stoul(descriptor, nullptr, 16)), error);
  // The first test of error keeps a failed lookup from comparing as an empty path; the last one
  // covers the second lookup, which reuses the variable.
  return !error && read_from == std::filesystem::read_symlink(proc + "/fd/0", error) && !error;
}

bool IsReadingStandardInput(pid_t pid) {
  // "0 0x0 ..." is read() (number 0 on x86-64) of descriptor 0.
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  std::string descriptor;
  return static_cast<bool>(syscall >> number >> descriptor) && number == "0" && descriptor == "0x0";
}

bool PtySession::Running() {
  if (ended_) return false;
  // WNOHANG returns 0 while the child runs. When it has ended, this call reaps it and leaves
  // status_ for Wait().
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

int PtySession::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      ended_ = true;
      // An exit status lies between 0 and 255 and a signal gives more than 128, so -1 cannot be
      // mistaken for either.
      return -1;
    }
    // A program that fills the terminal's buffer would block in its write and never end if nobody
    // read here.
    Drain(std::chrono::milliseconds(20));
  }
  // What the process wrote just before it ended may still wait in the
  // terminal: read up to the end, which the last close of its side marks.
  Drain(std::chrono::seconds(10));
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

std::string PtySession::RedirectedOutput() const {
  return ReadFileBytes(output_file_);
}

}  // namespace brindlex::testing
