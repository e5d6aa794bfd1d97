// SPDX-License-Identifier: MIT
// Every Platform call (platform.h), once, for the code that treats all calls
// alike: the wrapper's forwarding (platform_wrapper.h), the implementations'
// declarations, and the test kit's call vocabulary, names and interceptor
// (testkit/fake). A row is
//
//   X(Result, Name, (parameters), (arguments), (record))
//
// where `record` says what the tests' record of the call notes (path,
// handle, sizes, the handle an open gives) and is read only by the test
// kit's interceptor. A call missing here leaves PlatformWrapper abstract and
// the build fails at its static_assert; a row that Platform does not declare
// fails at its `override`.
#ifndef BRINDLEX_PLATFORM_PLATFORM_CALLS_H_
#define BRINDLEX_PLATFORM_PLATFORM_CALLS_H_

// clang-format off
#define BRINDLEX_PLATFORM_CALLS(X)                                                                 \
  X(std::optional<std::string>, Environment, (std::string_view name), (name), (Path{name}))        \
  X(bool, IsTerminal, (StandardStream stream), (stream), ())                                       \
  X(int, TerminalColumns, (), (), ())                                                              \
  X(bool, LocaleIsCp437, (), (), ())                                                               \
  X(bool, WriteStandardOutput, (std::string_view bytes), (bytes), (Size{bytes.size()}))            \
  X(bool, WriteStandardError, (std::string_view bytes), (bytes), (Size{bytes.size()}))             \
  X(HostConventions, Conventions, (), (), ())                                                      \
  X(std::optional<std::string>, ShellPath, (const std::string& host_path), (host_path),            \
    (Path{host_path}))                                                                             \
  X(std::optional<std::string>, ShortName, (const std::string& host_path), (host_path),            \
    (Path{host_path}))                                                                             \
  X(void, IgnoreBreak, (), (), ())                                                                 \
  X(void, RestoreBreak, (), (), ())                                                                \
  X(void, WaitForKey, (), (), ())                                                                  \
  X(std::uint16_t, BuildNumber, (), (), ())                                                        \
  X(Condition, CurrentDrive, (Drive* drive), (drive), ())                                          \
  X(Condition, QueryDrive, (Drive drive), (drive), (OnDrive{drive}))                               \
  X(Condition, CurrentDirectory, (Drive drive, std::vector<HostName>* directories),                \
    (drive, directories), (OnDrive{drive}))                                                        \
  X(Condition, HostPath,                                                                           \
    (Drive drive, std::span<const PathComponent> components, PathUse use,                          \
     std::string* host_path),                                                                      \
    (drive, components, use, host_path), (Finds{drive, components, use, host_path}))               \
  X(std::string, DevicePath, (HostDevice device, Access access), (device, access), (Gives{}))      \
  X(Condition, Identify, (const std::string& host_path, FileIdentity* identity),                   \
    (host_path, identity), (Path{host_path}))                                                      \
  X(Condition, ReadFileStart, (const std::string& host_path, std::size_t limit, FileStart* start), \
    (host_path, limit, start), (Path{host_path}, Size{limit}, Start{start}))                       \
  X(Condition, OpenForReading, (const std::string& host_path, OpenedFile* file),                   \
    (host_path, file), (Path{host_path}, Opens{file}))                                             \
  X(Condition, OpenForWriting, (const std::string& host_path, OpenedFile* file),                   \
    (host_path, file), (Path{host_path}, Opens{file}))                                             \
  X(Condition, HoldWriteLock, (Handle handle), (handle), (On{handle}))                             \
  X(Condition, CreateFile, (const std::string& host_path), (host_path), (Path{host_path}))         \
  X(Condition, ProbeWriting, (const std::string& host_path), (host_path), (Path{host_path}))       \
  X(Condition, OpenStandardStream, (StandardStream stream, OpenedFile* file), (stream, file),      \
    (Opens{file}))                                                                                 \
  X(Condition, SetRawMode, (Handle handle), (handle), (On{handle}))                                \
  X(Condition, ConfigureSerialLine, (Handle handle, const SerialSettings& settings),               \
    (handle, settings), (On{handle}))                                                              \
  X(ReadResult, Read, (Handle handle, std::span<char> into), (handle, into),                       \
    (On{handle}, Size{into.size()}))                                                               \
  X(Condition, Write, (Handle handle, std::span<const char> bytes, std::size_t* stored),           \
    (handle, bytes, stored), (Stores{handle, bytes, stored}))                                      \
  X(Condition, Truncate, (Handle handle), (handle), (On{handle}))                                  \
  X(Condition, Close, (Handle handle), (handle), (Closes{handle}))
// clang-format on

// The declaration of a call, for a class that implements or wraps Platform:
// BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_OVERRIDE) inside it.
#define BRINDLEX_PLATFORM_OVERRIDE(Result, Name, Parameters, Arguments, Record) \
  Result Name Parameters override;

#endif  // BRINDLEX_PLATFORM_PLATFORM_CALLS_H_
