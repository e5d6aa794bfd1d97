// SPDX-License-Identifier: MIT
// The Platform of Windows. Its parts: files, drives and the host mapping
// (windows/files.cc), the console and the keyboard (windows/console.cc),
// serial lines (windows/serial.cc), text (windows/text.cc) and the
// translation of Win32 errors (windows/errors.cc). UTF-16 exists only inside
// these files: a host path handed to the run-time support is the UTF-8 form
// of the wide path, a DOS name is code page 437 bytes.
#ifndef BRINDLEX_PLATFORM_WINDOWS_PLATFORM_H_
#define BRINDLEX_PLATFORM_WINDOWS_PLATFORM_H_

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_calls.h"
#include "platform/windows/win32_calls.h"

namespace brindlex::platform::windows {

// Owns a HANDLE and closes it when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes the handle now; false when the system reported a failure (the
  // handle is released all the same).
  bool Close() {
    if (!valid()) return true;
    const BOOL closed = win32::CloseHandle(Release());
    return closed != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The kinds of call whose Win32 errors are told apart differently.
enum class FailedCall { kOpen, kCreate, kRead, kWrite };

// The one place where a Win32 error code becomes a Condition.
Condition ConditionOf(DWORD error, FailedCall call);

// The type of an open handle (GetFileType); a failure to tell it is the
// open's failure, since a disk file taken for a device would go uncut.
Condition FileTypeOf(HANDLE handle, DWORD* type);

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// Code page 437 bytes as UTF-16, and back; a character that code page lacks
// becomes '_'.
std::wstring WideFromCp437(std::string_view bytes);
std::string Cp437FromWide(std::wstring_view text);
// Text for the console: UTF-8 sequences as their characters, and any byte
// that is not part of one as its code page 437 glyph.
std::wstring ConsoleText(std::string_view bytes);

// What ConfigureSerialLine changed, to be put back at the close.
struct SerialState {
  DCB control{};
  COMMTIMEOUTS timeouts{};
};
// Applies the settings to a serial line, with flow control off and reads
// that never wait for carrier; *saved gets what the line had. Nothing (and
// no saved state) on a handle that is no serial line.
Condition ApplySerialSettings(HANDLE line, const SerialSettings& settings,
                              std::optional<SerialState>* saved);
void RestoreSerialLine(HANDLE line, const SerialState& saved);

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform();
  ~WindowsPlatform() override;

  // The calls, each in the file of its part: the process and the console,
  // with OpenStandardStream and SetRawMode (windows/console.cc); drives, the
  // host mapping, short names and files (windows/files.cc); serial lines
  // (windows/serial.cc).
  BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_OVERRIDE)

 private:
  struct OpenHandle {
    OwnedHandle handle;
    DWORD type = FILE_TYPE_UNKNOWN;  // GetFileType
    std::optional<DWORD> saved_console_mode;
    std::optional<SerialState> saved_serial;
  };

  Condition OpenExisting(const std::string& host_path, bool for_writing, OpenedFile* file);
  // Numbers an open handle of the type that GetFileType gave.
  Handle Adopt(OwnedHandle handle, DWORD type);
  OpenHandle* Find(Handle handle);

  std::map<Handle, OpenHandle> handles_;
  Handle next_handle_ = 3;
  bool break_ignored_ = false;
  bool console_sequences_on_ = false;
};

}  // namespace brindlex::platform::windows

#endif  // BRINDLEX_PLATFORM_WINDOWS_PLATFORM_H_
