// SPDX-License-Identifier: MIT
// The kinds of Platform call, and what one call did, for the wrappers that
// look at the calls of a platform in tests (fake/intercept.h).
#ifndef BRINDLEX_TESTKIT_FAKE_CALLS_H_
#define BRINDLEX_TESTKIT_FAKE_CALLS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_calls.h"

namespace brindlex::platform {

// One value per Platform call, named as it is, in the order of the list.
#define BRINDLEX_FAKE_CALL_KIND(Result, Name, Parameters, Arguments, Record) k##Name,
enum class Call { BRINDLEX_PLATFORM_CALLS(BRINDLEX_FAKE_CALL_KIND) };
#undef BRINDLEX_FAKE_CALL_KIND

#define BRINDLEX_FAKE_COUNT_CALL(Result, Name, Parameters, Arguments, Record) +1
inline constexpr int kCallKinds = 0 BRINDLEX_PLATFORM_CALLS(BRINDLEX_FAKE_COUNT_CALL);
#undef BRINDLEX_FAKE_COUNT_CALL

// "OpenForReading".
std::string_view CallName(Call call);

// One call: its kind, what it concerns, and what it reported.
struct RecordedCall {
  Call call = Call::kRead;
  // The host path the call named (HostPath: the one it found; DevicePath:
  // the one it gave; Environment: the name; QueryDrive and CurrentDirectory:
  // the drive, "C:"); for a call on a handle, the path the handle was opened
  // by ("" for a standard stream and for calls without a path).
  std::string path;
  Handle handle = kNoHandle;  // the handle it was on, or the one an open gave
  // Read, ReadFileStart: the bytes asked for, and got; Write and the writes
  // of the standard streams: the bytes given, and stored.
  std::size_t size = 0;
  std::size_t done = 0;
  // What a call that reports a Condition reported (kOk for the others).
  Condition result = Condition::kOk;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_CALLS_H_
