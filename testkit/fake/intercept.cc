// SPDX-License-Identifier: MIT
#include "testkit/fake/intercept.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace brindlex::platform {
namespace {

// Whether a call that returns Result can be refused: whether Result has a
// value that says the call did not happen.
template <typename Result>
constexpr bool kRefusable =
    std::is_void_v<Result> || std::is_same_v<Result, Condition> ||
    std::is_same_v<Result, ReadResult> || std::is_same_v<Result, bool> ||
    std::is_same_v<Result, int> || std::is_same_v<Result, std::optional<std::string>>;

// What a refused call returns.
template <typename Result>
Result RefusedResult(const Refusal& refusal) {
  if constexpr (std::is_same_v<Result, Condition>) {
    return refusal.condition;
  } else if constexpr (std::is_same_v<Result, ReadResult>) {
    return ReadResult{refusal.condition, 0};
  } else {
    // A type without a refusing value, such as BuildNumber's, is compiled here too but never gets
    // here, because Intercept clears its refusal first.
    return Result{};  // false, 0, nullopt
  }
}

// What the call's result puts in its record.
template <typename Result>
void NoteResult(RecordedCall& call, const Result& result) {
  if constexpr (std::is_same_v<Result, Condition>) {
    call.result = result;
  } else if constexpr (std::is_same_v<Result, ReadResult>) {
    call.result = result.condition;
    call.done = result.got;
  } else if constexpr (std::is_same_v<Result, bool>) {
    call.done = result ? call.size : 0;  // a standard stream's write stored all or nothing
  }
}

}  // namespace

// The notes fill the record before Refuse() sees it, so a fault can match on path and handle. Then
// the call is forwarded or replaced, the notes take what they need from the outcome, and Seen()
// gets the finished record.
template <typename Forward, typename... Notes>
auto CallInterceptor::Intercept(Call kind, Forward forward, Notes... notes) {
  using Result = std::invoke_result_t<Forward>;
  RecordedCall call;
  call.call = kind;
  (Before(call, notes), ...);
  std::optional<Refusal> refusal = Refuse(call);  // asked, so that it counts, even if never refused
  if constexpr (!kRefusable<Result>) refusal.reset();
  if constexpr (std::is_void_v<Result>) {
    if (!refusal) forward();
    Seen(call);
  } else {
    Result result = refusal ? RefusedResult<Result>(*refusal) : forward();
    (After(call, notes, result, refusal.has_value()), ...);
    NoteResult(call, result);
    Seen(call);
    return result;
  }
}

// Being more specialized than the form with a pack of notes, this overload is chosen when the
// row's only note is a Finds; Stores and Closes work the same way.
template <typename Forward>
Condition CallInterceptor::Intercept(Call kind, Forward /*forward*/, const Finds& finds) {
  // The lookup goes into a local string, so that the caller's string stays untouched if the call
  // is then refused or finds nothing.
  std::string found;
  const Condition looked_up =
      PlatformWrapper::HostPath(finds.drive, finds.components, finds.use, &found);
  RecordedCall call;
  call.call = kind;
  // After a failed lookup the path stays empty, so a fault bound to a path cannot match this call,
  // while one for any path still can.
  if (looked_up == Condition::kOk) call.path = found;
  if (const std::optional<Refusal> refusal = Refuse(call)) return Done(call, refusal->condition);
  if (looked_up == Condition::kOk) *finds.host_path = std::move(found);
  return Done(call, looked_up);
}

// The count in the record is what really reached the wrapped platform, also when the call is
// refused.
template <typename Forward>
Condition CallInterceptor::Intercept(Call kind, Forward forward, const Stores& stores) {
  RecordedCall call = OnHandle(kind, stores.handle);
  call.size = stores.bytes.size();
  Condition result = Condition::kOk;
  if (const std::optional<Refusal> refusal = Refuse(call)) {
    *stores.stored = 0;
    // With 10 bytes given and a refusal storing 4, the first 4 go on; with 20, all 10 do. The
    // qualified call does not come back through this class's Write, so it is not counted twice.
    // Its own result is dropped in favour of the refusal's.
    if (refusal->stored > 0) {
      PlatformWrapper::Write(stores.handle,
                             stores.bytes.first(std::min(stores.bytes.size(), refusal->stored)),
                             stores.stored);
    }
    result = refusal->condition;
  } else {
    result = forward();
  }
  call.done = *stores.stored;
  return Done(call, result);
}

// The record copies the handle's path before the entry is erased; the other way round, neither
// Refuse() nor Seen() would learn which file was closed.
template <typename Forward>
Condition CallInterceptor::Intercept(Call kind, Forward forward, const Closes& closes) {
  RecordedCall call = OnHandle(kind, closes.handle);
  const std::optional<Refusal> refusal = Refuse(call);
  paths_.erase(closes.handle);
  const Condition closed = forward();
  return Done(call, refusal ? refusal->condition : closed);
}

void CallInterceptor::Before(RecordedCall& call, const Path& note) const {
  call.path = note.path;
}

void CallInterceptor::Before(RecordedCall& call, const OnDrive& note) const {
  // Drive 'C' becomes "C:".
  call.path = std::string(1, note.drive) + ":";
}

void CallInterceptor::Before(RecordedCall& call, const Size& note) const {
  call.size = note.size;
}

// Copies only path and handle, so that what another note has put in the record, such as the size,
// is kept.
void CallInterceptor::Before(RecordedCall& call, const On& note) const {
  const RecordedCall on = OnHandle(call.call, note.handle);
  call.path = on.path;
  call.handle = on.handle;
}

// Relies on a Path note having filled call.path before the open. Only a successful open is
// remembered, since otherwise file->handle names nothing new.
void CallInterceptor::After(RecordedCall& call, const Opens& note, Condition result, bool refused) {
  if (refused || result != Condition::kOk) return;
  paths_[note.file->handle] = call.path;
  call.handle = note.file->handle;
}

// A refused call was never forwarded, so the caller's start may hold old bytes; it is cleared
// before its size is taken.
void CallInterceptor::After(RecordedCall& call, const Start& note, Condition /*result*/,
                            bool refused) {
  if (refused) *note.start = FileStart{};
  call.done = note.start->bytes.size();
}

// This path is known only after the call, so Refuse() was asked without it.
void CallInterceptor::After(RecordedCall& call, const Gives& /*note*/, const std::string& result,
                            bool /*refused*/) {
  call.path = result;
}

// A handle that no recorded open gave, such as a standard stream's, yields an empty path.
RecordedCall CallInterceptor::OnHandle(Call call, Handle handle) const {
  const auto it = paths_.find(handle);
  RecordedCall on;
  on.call = call;
  if (it != paths_.end()) on.path = it->second;
  on.handle = handle;
  return on;
}

Condition CallInterceptor::Done(RecordedCall& call, Condition result) {
  call.result = result;
  Seen(call);
  return result;
}

// Each call of the list, intercepted by the notes of its row.
#define BRINDLEX_FAKE_NOTES(...) __VA_OPT__(, ) __VA_ARGS__
// Record is a parenthesized list, which makes it the argument list of BRINDLEX_FAKE_NOTES; the
// comma before the notes appears only if the row has any. The lambda may capture by reference
// because it runs before Intercept returns.
#define BRINDLEX_FAKE_INTERCEPT(Result, Name, Parameters, Arguments, Record)                      \
  Result CallInterceptor::Name Parameters {                                                       \
    return Intercept(Call::k##Name,                                                               \
                     [&] { return PlatformWrapper::Name Arguments; } BRINDLEX_FAKE_NOTES Record); \
  }
BRINDLEX_PLATFORM_CALLS(BRINDLEX_FAKE_INTERCEPT)
#undef BRINDLEX_FAKE_INTERCEPT
#undef BRINDLEX_FAKE_NOTES

}  // namespace brindlex::platform
