// SPDX-License-Identifier: MIT
// Helpers shared by the tests: byte literals, temporary directories and
// running the real executable.
#ifndef BRINDLEX_TESTS_SUPPORT_TEST_SUPPORT_H_
#define BRINDLEX_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindlex::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  // In the given folder instead ("D:/" for a drive's root), with a name that
  // is a DOS name as it stands ("bt123456").
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  TempDir(const std::string& parent, bool dos_name);
  std::string path_;
};

void WriteFileBytes(const std::string& path, std::string_view bytes);
// The file's bytes; an empty string when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// The text with every occurrence of each word replaced by its value, the
// words taken in turn (an expected message with placeholders for the test's
// folders).
std::string WithWords(std::string text,
                      const std::vector<std::pair<std::string, std::string>>& words);

// The result of running the brindlex executable.
struct RunResult {
  int exit_status = -1;  // the exit status, or 128 + signal
  std::string output;    // standard output, byte for byte
  std::string errors;    // standard error, byte for byte
};

// Runs the built executable in `directory` with standard input from
// /dev/null and standard output to a file; `environment` entries
// ("NAME=value") are added to a minimal environment.
RunResult RunBrindlex(const std::string& directory, const std::string& environment = {});

// The same, with `in_child` called in the child process just before the
// program starts (after the redirections): to set a resource limit, replace a
// standard stream or drop privileges. It must only make system calls.
RunResult RunBrindlexWith(const std::string& directory, const std::function<void()>& in_child);

// The same, with these arguments after the program's name.
RunResult RunBrindlexWithArguments(const std::string& directory,
                                   const std::vector<std::string>& arguments);

// Whether a run can be given a file size limit: writes beyond it fail as a
// full disk fails them (a short write, then an error). Windows has no such
// limit for a process.
bool FileSizeCanBeLimited();
// RunBrindlex with that limit on every file the program writes; only where
// FileSizeCanBeLimited().
RunResult RunBrindlexWithFileSizeLimit(const std::string& directory, std::uint64_t limit);

// A run of the executable that goes on while the test watches it and acts:
// the same child as RunBrindlexWith's. A run still going when the object goes
// is killed.
class StartedRun {
 public:
  explicit StartedRun(const std::string& directory, const std::function<void()>& in_child = {},
                      const std::string& environment = {},
                      const std::vector<std::string>& arguments = {});
  ~StartedRun();
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  int pid() const { return pid_; }
  // Standard output so far.
  std::string Output() const;
  // Whether the process has ended (it is reaped then).
  bool Exited();
  // Waits for the end of the process.
  RunResult Wait();

 private:
  TempDir scratch_;
  int pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// Polls condition until it holds or `seconds` have passed; whether it held.
bool WaitUntil(const std::function<bool()>& condition, double seconds = 60);

// The path of the built executable and of the source tree.
std::string ExecutablePath();
std::string SourcePath(std::string_view relative);

// POSIX: the command that starts the built executable on this machine, the
// emulator and its options first when it is built for another processor; and
// a folder whose "brindlex" starts it so, for a script that finds it on PATH.
std::vector<std::string> ProgramCommand();
std::string ProgramFolder();

}  // namespace brindlex::testing

#endif  // BRINDLEX_TESTS_SUPPORT_TEST_SUPPORT_H_
