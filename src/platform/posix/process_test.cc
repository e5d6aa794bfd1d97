// SPDX-License-Identifier: MIT
// The POSIX platform's process side: the break key, the environment, and the
// retry of interrupted calls.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/retry.h"

#include "testkit/posix/testing.h"

namespace brindlex::platform {
namespace {

TEST_F(PosixPlatformTest, BreakIsIgnoredUntilRestored) {
  EXPECT_EQ(InChild([] {
              signal(SIGINT, SIG_DFL);
              auto os = NewPlatform();
              os->IgnoreBreak();
              raise(SIGINT);
              return 7;
            }),
            7);
  EXPECT_EQ(InChild([] {
              signal(SIGINT, SIG_DFL);
              auto os = NewPlatform();
              os->IgnoreBreak();
              os->RestoreBreak();
              raise(SIGINT);
              return 7;
            }),
            128 + SIGINT);
}

TEST_F(PosixPlatformTest, EnvironmentMatchesTheWholeName) {
  setenv("BRINDLEX_PT_VAR", "value=1", 1);
  setenv("BRINDLEX_PT_VARX", "longer", 1);
  setenv("BRINDLEX_PT_EMPTY", "", 1);
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_VAR"), "value=1");
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_EMPTY"), "");
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_VA"), std::nullopt);
  EXPECT_EQ(os_->Environment("brindlex_pt_var"), std::nullopt);
  unsetenv("BRINDLEX_PT_VAR");
  unsetenv("BRINDLEX_PT_VARX");
  unsetenv("BRINDLEX_PT_EMPTY");
}

TEST(RetryInterruptedTest, RepeatsOnlyACallThatASignalInterrupted) {
  struct Case {
    const char* what;
    std::vector<int> errors;  // errno of each attempt; 0: it succeeds
    int attempts;
    int last_errno;
  } const cases[] = {
      {"done at once", {0}, 1, 0},
      {"interrupted twice", {EINTR, EINTR, 0}, 3, 0},
      {"another failure", {EIO, 0}, 1, EIO},
      {"interrupted, then another failure", {EINTR, ENOSPC, 0}, 2, ENOSPC},
  };
  for (const Case& c : cases) {
    int attempts = 0;
    const int result = RetryInterrupted([&] {
      errno = c.errors[static_cast<std::size_t>(attempts++)];
      return errno == 0 ? 5 : -1;
    });
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(result, c.last_errno == 0 ? 5 : -1) << c.what;
    EXPECT_EQ(errno, c.last_errno) << c.what;

    // The same for a call that fails with a null pointer; a null pointer
    // without errno (the end of a directory) is no failure.
    attempts = 0;
    static int target = 0;
    const int* pointer = RetryInterrupted([&]() -> int* {
      errno = c.errors[static_cast<std::size_t>(attempts++)];
      return errno == 0 ? &target : nullptr;
    });
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(pointer, c.last_errno == 0 ? &target : nullptr) << c.what;
  }
  // errno is judged only after a failure: an EINTR left over from an
  // earlier call does not repeat one that succeeds.
  int attempts = 0;
  errno = EINTR;
  EXPECT_EQ(RetryInterrupted([&] {
              ++attempts;
              return 5;
            }),
            5);
  EXPECT_EQ(attempts, 1);
  attempts = 0;
  EXPECT_EQ(RetryInterrupted([&]() -> int* {
              ++attempts;
              return nullptr;
            }),
            nullptr);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(errno, 0);
}

}  // namespace
}  // namespace brindlex::platform
