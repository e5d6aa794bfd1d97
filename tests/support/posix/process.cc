// SPDX-License-Identifier: MIT
// Starting the program on POSIX systems: fork, redirect, exec.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {

// Starts the program as a child process in a given directory and hands back what it wrote and how
// it ended. The RunBrindlex functions each build a temporary StartedRun and call Wait() on it, so
// the constructor forks and execs, Wait() reaps, and the destructor then finds nothing left to
// kill. Parent and child share only the files in the scratch directory, which receive standard
// output and standard error. The command line comes from ProgramCommand(), which puts an emulator
// in front when one is configured.
std::string ExecutablePath() {
  return BRINDLEX_EXECUTABLE;
}

std::vector<std::string> ProgramCommand() {
  std::vector<std::string> command;
#if defined(BRINDLEX_EMULATOR)
  // Words apart by single spaces: the emulator's path, its options, the
  // target's system root.
  const std::string_view emulator = BRINDLEX_EMULATOR;
  // With "a b" (size 3), the first round takes "a" and moves to 2; the second finds no space, so
  // end becomes 3 and "b" is taken; at is then 4 and the loop stops.
  for (std::size_t at = 0; at <= emulator.size();) {
    const std::size_t end = std::min(emulator.find(' ', at), emulator.size());
    command.emplace_back(emulator.substr(at, end - at));
    at = end + 1;
  }
#endif
  command.push_back(ExecutablePath());
  return command;
}

std::string ProgramFolder() {
#if defined(BRINDLEX_EMULATED_FOLDER)
  return BRINDLEX_EMULATED_FOLDER;
#else
  return std::filesystem::path(ExecutablePath()).parent_path().string();
#endif
}

RunResult RunBrindlex(const std::string& directory, const std::string& environment) {
  return StartedRun(directory, {}, environment).Wait();
}

RunResult RunBrindlexWith(const std::string& directory, const std::function<void()>& in_child) {
  return StartedRun(directory, in_child).Wait();
}

RunResult RunBrindlexWithArguments(const std::string& directory,
                                   const std::vector<std::string>& arguments) {
  return StartedRun(directory, {}, {}, arguments).Wait();
}

bool FileSizeCanBeLimited() {
  return true;
}

// The limit is set in the child alone, so the test runner keeps its own. It holds for each file
// the program writes, the redirected standard output included.
RunResult RunBrindlexWithFileSizeLimit(const std::string& directory, std::uint64_t limit) {
  return RunBrindlexWith(directory, [limit] {
    const rlimit size_limit{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(127);
  });
}

StartedRun::StartedRun(const std::string& directory, const std::function<void()>& in_child,
                       const std::string& environment, const std::vector<std::string>& arguments) {
  const std::string output_path = scratch_ / "stdout";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Until the exec, the child leaves through _exit, which neither flushes stdio buffers copied
    // from the test runner nor runs its exit handlers.
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::FILE* in = std::freopen("/dev/null", "rb", stdin);
    std::FILE* out = std::freopen(output_path.c_str(), "wb", stdout);
    std::FILE* errors = std::freopen((scratch_ / "stderr").c_str(), "wb", stderr);
    if (in == nullptr || out == nullptr || errors == nullptr) _exit(127);
    // Only the standard streams go to the program: the test runner's own
    // handles would count against a lowered handle limit.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (in_child) in_child();
    // The environment is built afresh, so no variable of the test runner reaches the program.
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin"};
    if (!environment.empty()) env_strings.push_back(environment);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = ProgramCommand();
    arg_strings.insert(arg_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into arg_strings, which must not grow or go away before the exec.
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
}

// A reaped child's pid may already belong to another process, so it gets no signal.
StartedRun::~StartedRun() {
  if (reaped_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string StartedRun::Output() const {
  return ReadFileBytes(scratch_ / "stdout");
}

bool StartedRun::Exited() {
  // A child can be reaped only once; reaped_ remembers it, and status_ keeps the result for a
  // later Wait().
  if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

RunResult StartedRun::Wait() {
  if (!reaped_ && waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
  RunResult result;
  // An exit with 255 gives 255; an end by SIGKILL (9) gives 137.
  result.exit_status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  result.output = Output();
  if (FileExists(scratch_ / "stderr")) result.errors = ReadFileBytes(scratch_ / "stderr");
  return result;
}

}  // namespace brindlex::testing
