#include "support/test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brindlex::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brindlex-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make everything writable again so that read-only fixtures go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(
        it->path(), std::filesystem::perms::owner_all,
        std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

std::string ExecutablePath() {
  return BRINDLEX_EXECUTABLE;
}

std::string SourcePath(std::string_view relative) {
  return std::string(BRINDLEX_SOURCE_DIR) + "/" + std::string(relative);
}

RunResult RunBrindlex(const std::string& directory, const std::string& environment) {
  return StartedRun(directory, {}, environment).Wait();
}

RunResult RunBrindlexWith(const std::string& directory, const std::function<void()>& in_child) {
  return StartedRun(directory, in_child).Wait();
}

StartedRun::StartedRun(const std::string& directory, const std::function<void()>& in_child,
                       const std::string& environment) {
  const std::string output_path = scratch_ / "stdout";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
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
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = ExecutablePath();
    char* argv[] = {exe.data(), nullptr};
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  pid_ = pid;
}

StartedRun::~StartedRun() {
  if (reaped_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string StartedRun::Output() const {
  return ReadFileBytes(scratch_ / "stdout");
}

bool StartedRun::Exited() {
  if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

RunResult StartedRun::Wait() {
  if (!reaped_ && waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
  RunResult result;
  result.exit_status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  result.output = Output();
  return result;
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace brindlex::testing
