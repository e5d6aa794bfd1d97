// SPDX-License-Identifier: MIT
// CallInterceptor: the one wrapper that names every Platform call for the
// wrappers of the tests. Before a call goes on, Refuse() may make it fail
// instead; after it, Seen() is told what it did. The fault injector
// (fake/faults.h) overrides the first, the call recorder (fake/record.h) the
// second; neither repeats a Platform call.
//
// Every call is intercepted alike, from its row in the list
// (platform/platform_calls.h): the row names what its record notes, the
// call's result type what a refusal makes it return. A refused call that
// reports a Condition reports the refusal's and is not forwarded, except
// that a Write first forwards the refusal's `stored` bytes and a Close still
// closes; a Read gets no bytes, a bool call returns false, an int call 0, an
// optional call nullopt, and a void call does nothing. A call whose result
// has no such value (BuildNumber, DevicePath, Conventions) is asked but never
// refused. HostPath is asked of the wrapped platform first, so that the call
// names the path it finds; a refusal keeps that path from the caller.
#ifndef BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_
#define BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_calls.h"
#include "platform/platform_wrapper.h"
#include "testkit/fake/calls.h"

namespace brindlex::platform {

// How a call is made to fail.
struct Refusal {
  Condition condition = Condition::kIoError;
  std::size_t stored = 0;  // a Write first stores this many bytes
};

class CallInterceptor : public PlatformWrapper {
 public:
  BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_OVERRIDE)

 protected:
  explicit CallInterceptor(Platform& target) : PlatformWrapper(target) {}

  // Whether the call, of which kind, path and handle are known, fails
  // instead of going on. Every call is asked, refused or not.
  virtual std::optional<Refusal> Refuse(const RecordedCall& /*call*/) { return std::nullopt; }
  // What the call did, refused or not.
  virtual void Seen(const RecordedCall& /*call*/) {}

 private:
  // What a call's record notes, as the last column of its row in the list
  // (platform/platform_calls.h) names it.
  struct Path {  // the host path (Environment: the name)
    explicit Path(std::string_view named) : path(named) {}
    std::string path;
  };
  struct OnDrive {  // the drive, as "C:"
    Drive drive;
  };
  struct Size {  // the bytes asked for or given
    std::size_t size;
  };
  struct On {  // the handle, and the path it was opened by
    Handle handle;
  };
  struct Opens {  // the handle the open gives; its path, for the calls on it
    OpenedFile* file;
  };
  struct Start {  // the bytes a ReadFileStart got; none when refused
    FileStart* start;
  };
  struct Gives {};  // the path the call returns
  // HostPath: asked of the wrapped platform first, so that the record names
  // the path it finds; a refusal keeps that path from the caller.
  struct Finds {
    Drive drive;
    std::span<const PathComponent> components;
    PathUse use;
    std::string* host_path;
  };
  // Write: a refused Write first stores the refusal's `stored` bytes.
  struct Stores {
    Handle handle;
    std::span<const char> bytes;
    std::size_t* stored;
  };
  // Close: forgets the handle's path and closes, refused or not.
  struct Closes {
    Handle handle;
  };

  // A call made through `forward` unless refused, its record made by the
  // notes. The forms of record that need more than notes have their own.
  template <typename Forward, typename... Notes>
  auto Intercept(Call kind, Forward forward, Notes... notes);
  template <typename Forward>
  Condition Intercept(Call kind, Forward forward, const Finds& finds);
  template <typename Forward>
  Condition Intercept(Call kind, Forward forward, const Stores& stores);
  template <typename Forward>
  Condition Intercept(Call kind, Forward forward, const Closes& closes);

  // What a note puts in the record before the call is asked of Refuse(),
  // and what it takes from the call's outcome after.
  void Before(RecordedCall& call, const Path& note) const;
  void Before(RecordedCall& call, const OnDrive& note) const;
  void Before(RecordedCall& call, const Size& note) const;
  void Before(RecordedCall& call, const On& note) const;
  template <typename Note>
  void Before(RecordedCall& /*call*/, const Note& /*note*/) const {}
  void After(RecordedCall& call, const Opens& note, Condition result, bool refused);
  void After(RecordedCall& call, const Start& note, Condition result, bool refused);
  void After(RecordedCall& call, const Gives& note, const std::string& result, bool refused);
  template <typename Note, typename Result>
  void After(RecordedCall& /*call*/, const Note& /*note*/, const Result& /*result*/,
             bool /*refused*/) {}

  RecordedCall OnHandle(Call call, Handle handle) const;
  // Seen(call) with its result; the result.
  Condition Done(RecordedCall& call, Condition result);

  std::map<Handle, std::string> paths_;  // the host path each open handle was opened by
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_
