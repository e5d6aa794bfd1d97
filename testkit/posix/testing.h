// SPDX-License-Identifier: MIT
// What the tests of the POSIX platform share: a fixture with a fresh
// platform and a temporary directory, and a way to run a body in a child
// process.
#ifndef BRINDLEX_TESTKIT_POSIX_TESTING_H_
#define BRINDLEX_TESTKIT_POSIX_TESTING_H_

#include <linux/capability.h>
#include <sys/syscall.h>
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

// Sets aside, while it lives, this thread's power to pass over permission
// bits (root's CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that they bind
// it as they bind any other user. Nothing changes for another user. The
// capabilities stay permitted and come back at the end.
class PermissionBitsBind {
 public:
  PermissionBitsBind() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) dropped[i] = saved_[i];
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      dropped[capability / 32].effective &= ~(1U << (capability % 32));
    }
    bound_ = syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~PermissionBitsBind() {
    if (bound_) syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsBind(const PermissionBitsBind&) = delete;
  PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;

  // Whether permission bits now bind this thread.
  bool bound() const { return bound_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
  bool bound_ = false;
};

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

#endif  // BRINDLEX_TESTKIT_POSIX_TESTING_H_
