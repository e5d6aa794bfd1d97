// Starting the program on POSIX systems: fork, redirect, exec.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {

namespace {
// Runs the built executable in a forked child and returns its standard output and how it ended.
// The public runners differ only in which of environment, child hook and arguments they pass on.
// The child sets up its directory, streams and descriptors before the exec, while the parent waits
// and then reads the output file.
RunResult RunBrindlexIn(const std::string& directory, const std::string& environment,
                        const std::function<void()>& in_child,
                        const std::vector<std::string>& arguments = {});
}  // namespace

std::string ExecutablePath() {
  return BRINDLEX_EXECUTABLE;
}

RunResult RunBrindlex(const std::string& directory, const std::string& environment) {
  return RunBrindlexIn(directory, environment, {});
}

RunResult RunBrindlexWith(const std::string& directory, const std::function<void()>& in_child) {
  return RunBrindlexIn(directory, {}, in_child);
}

RunResult RunBrindlexWithArguments(const std::string& directory,
                                   const std::vector<std::string>& arguments) {
  return RunBrindlexIn(directory, {}, {}, arguments);
}

namespace {
RunResult RunBrindlexIn(const std::string& directory, const std::string& environment,
                        const std::function<void()>& in_child,
                        const std::vector<std::string>& arguments) {
  TempDir scratch;
  const std::string output_path = scratch / "stdout";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // _exit leaves without flushing the stdio buffers copied from the parent, whose pending text
    // could otherwise appear twice. A failed setup and a failed exec both end with 127.
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::FILE* in = std::freopen("/dev/null", "rb", stdin);
    std::FILE* out = std::freopen(output_path.c_str(), "wb", stdout);
    if (in == nullptr || out == nullptr) _exit(127);
    // Only the standard streams go to the program: the test runner's own
    // handles would count against a lowered handle limit.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (in_child) in_child();
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin"};
    if (!environment.empty()) env_strings.push_back(environment);
    // Pointers are taken only once env_strings is complete, since a later push_back could move the
    // strings; execve needs the closing null.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = ExecutablePath();
    std::vector<std::string> arg_strings = arguments;
    std::vector<char*> argv = {exe.data()};
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  // An exit with 3 gives 3; a death by signal 9 gives 128 + 9 = 137.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read before the return, when scratch deletes the file.
  result.output = ReadFileBytes(output_path);
  return result;
}
}  // namespace

}  // namespace brindlex::testing
