// What the tests of the POSIX platform share: a fixture with a fresh
// platform and a temporary directory, and a way to run a body in a child
// process.
#ifndef BRINDLEX_PLATFORM_POSIX_TESTING_H_
#define BRINDLEX_PLATFORM_POSIX_TESTING_H_

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/test_support.h"

namespace brindlex::platform {

inline std::string Name(Condition condition) {
  return std::string(ConditionName(condition));
}

inline void SleepMilliseconds(long milliseconds) {
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  nanosleep(&pause, nullptr);
}

// Runs body in a forked child; its exit status, or 128 + the signal that
// ended it. Used where a test changes process-wide state or may be killed.
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class PosixPlatformTest : public ::testing::Test {
 protected:
  PosixPlatformTest() : os_(NewPlatform()) {}

  // The condition of an open; a handle it yields is closed again.
  Condition OpenAndClose(const std::string& path, bool for_writing) {
    OpenedFile file;
    const Condition condition =
        for_writing ? os_->OpenForWriting(path, &file) : os_->OpenForReading(path, &file);
    if (condition == Condition::kOk) os_->Close(file.handle);
    return condition;
  }

  testing::TempDir dir_;
  std::unique_ptr<Platform> os_;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_POSIX_TESTING_H_
