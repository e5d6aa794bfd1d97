// SPDX-License-Identifier: MIT
// The fault seam of the Windows platform, compiled only with
// BRINDLEX_WIN32_FAULTS: each Win32 call that can fail (the list in
// platform/windows/win32_failing_calls.h), under its own name and signature,
// so that a test can fail the n-th call of one kind.
//
// The environment tells the seam what to do, read at its first call:
//   BRINDLEX_WIN32_FAULT=KIND:N:ERROR[:persist]
//     fails the N-th call of KIND (a function name, "CreateFileW") with the
//     Win32 error ERROR (a decimal code), and with persist every later call of
//     KIND as well. A failed call returns its function's failure value with
//     the error as the last error and does nothing, except CloseHandle, which
//     closes the handle all the same. For WriteFile, ERROR "short" stores the
//     first half of the bytes and reports that count as written.
//   BRINDLEX_WIN32_TRACE=PATH
//     appends one line per call to PATH: "KIND N ok", "KIND N failed ERROR"
//     or "KIND N injected ERROR", then for some kinds what the run's check
//     needs: for GetStdHandle the stream asked for (-10 input, -11 output) and
//     the handle returned; for WriteFile and WriteConsoleW the handle, the
//     count taken and the bytes given in hexadecimal (WriteConsoleW's text as
//     UTF-8); for CreateFileW the access, the disposition, the handle
//     returned and the path; for CloseHandle the handle.
//
// Each call is counted by its kind, failed when the fault that the
// environment names falls on it, and traced. The seam's own file and
// environment calls are made directly, so they are neither counted nor
// failed. Its declarations are those of platform/windows/win32_calls.h.
#include "platform/windows/win32_calls.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/platform.h"

namespace brindlex::platform::windows::win32 {
namespace {

#define BRINDLEX_WIN32_KIND(Result, Name, Parameters, Arguments, failure, form, errors) k##Name,
enum class Kind { BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_KIND) kCount };
#undef BRINDLEX_WIN32_KIND
#define BRINDLEX_WIN32_NAME(Result, Name, Parameters, Arguments, failure, form, errors) #Name,
constexpr std::array<const char*, static_cast<std::size_t>(Kind::kCount)> kNames = {
    BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_NAME)};
#undef BRINDLEX_WIN32_NAME

std::optional<std::string> EnvironmentValue(const char* name) {
  std::string value(32768, '\0');
  const DWORD length =
      ::GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  value.resize(length);
  return value;
}

// One call as the seam sees it: its kind, its number among the calls of that
// kind, and what the fault does to it.
struct Call {
  Kind kind;
  unsigned long occurrence = 0;
  bool inject = false;
  bool short_write = false;
  DWORD error = 0;
};

class Seam {
 public:
  static Seam& Get() {
    static Seam seam;
    return seam;
  }

  Call Begin(Kind kind) {
    Call call{kind, ++counts_[static_cast<std::size_t>(kind)]};
    if (fault_ && fault_->kind == kind &&
        (call.occurrence == fault_->occurrence ||
         (fault_->persist && call.occurrence > fault_->occurrence))) {
      call.inject = true;
      call.short_write = fault_->short_write;
      call.error = fault_->error;
    }
    return call;
  }

  // Traces a call that the system made (ok tells whether it succeeded) or
  // that the seam failed; the last error is kept.
  void End(const Call& call, bool ok, std::string_view detail = {}) {
    if (trace_ == INVALID_HANDLE_VALUE) return;
    const DWORD last_error = ::GetLastError();
    std::string line = kNames[static_cast<std::size_t>(call.kind)];
    line += ' ' + std::to_string(call.occurrence);
    if (call.inject) {
      line += call.short_write ? " injected short" : " injected " + std::to_string(call.error);
    } else if (ok) {
      line += " ok";
    } else {
      line += " failed " + std::to_string(last_error);
    }
    if (!detail.empty()) {
      line += ' ';
      line += detail;
    }
    line += '\n';
    DWORD written = 0;
    ::WriteFile(trace_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::SetLastError(last_error);
  }

 private:
  struct Fault {
    Kind kind = Kind::kCount;
    unsigned long occurrence = 0;
    DWORD error = 0;
    bool short_write = false;
    bool persist = false;
  };

  Seam() {
    if (const std::optional<std::string> path = EnvironmentValue("BRINDLEX_WIN32_TRACE")) {
      trace_ = ::CreateFileW(WideFromUtf8(*path).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (const std::optional<std::string> text = EnvironmentValue("BRINDLEX_WIN32_FAULT")) {
      fault_ = ParseFault(*text);
      // A fault that names no call would make a run that tests nothing.
      if (!fault_) std::abort();
    }
  }

  // KIND:N:ERROR[:persist]
  static std::optional<Fault> ParseFault(std::string_view text) {
    std::array<std::string_view, 4> fields{};
    std::size_t count = 0;
    while (count < fields.size()) {
      const std::size_t colon = text.find(':');
      fields[count++] = text.substr(0, colon);
      if (colon == std::string_view::npos) break;
      text.remove_prefix(colon + 1);
      if (count == fields.size()) return std::nullopt;
    }
    if (count < 3 || (count == 4 && fields[3] != "persist")) return std::nullopt;
    Fault fault;
    for (std::size_t k = 0; k < kNames.size(); ++k) {
      if (fields[0] == kNames[k]) fault.kind = static_cast<Kind>(k);
    }
    fault.occurrence = std::strtoul(std::string(fields[1]).c_str(), nullptr, 10);
    if (fields[2] == "short") {
      fault.short_write = fault.kind == Kind::kWriteFile;
    } else {
      fault.error = static_cast<DWORD>(std::strtoul(std::string(fields[2]).c_str(), nullptr, 10));
    }
    fault.persist = count == 4;
    if (fault.kind == Kind::kCount || fault.occurrence == 0 ||
        (fault.error == 0 && !fault.short_write)) {
      return std::nullopt;
    }
    return fault;
  }

  std::array<unsigned long, static_cast<std::size_t>(Kind::kCount)> counts_{};
  std::optional<Fault> fault_;
  HANDLE trace_ = INVALID_HANDLE_VALUE;
};

// A call of kind made by the system, unless the fault falls on it: then it
// returns failed with the fault's error as the last error. succeeded tells
// from the system's result whether the call succeeded.
template <typename Result, typename Made, typename Succeeded>
Result Through(Kind kind, Result failed, Made made, Succeeded succeeded) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(kind);
  if (call.inject) {
    seam.End(call, false);
    ::SetLastError(call.error);
    return failed;
  }
  const Result result = made();
  seam.End(call, succeeded(result));
  return result;
}

template <typename Made>
BOOL ThroughBool(Kind kind, Made made) {
  return Through<BOOL>(kind, FALSE, made, [](BOOL result) { return result != 0; });
}

std::string Hex(const void* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<const unsigned char*>(bytes)[i];
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string HandleText(HANDLE handle) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

// The trace's detail of a write: its handle, how much of it was taken, and
// all that was given.
std::string WriteDetail(HANDLE handle, DWORD taken, std::string_view bytes) {
  return HandleText(handle) + ' ' + std::to_string(taken) + ' ' + Hex(bytes.data(), bytes.size());
}

}  // namespace

BOOL CloseHandle(HANDLE object) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(Kind::kCloseHandle);
  const BOOL closed = ::CloseHandle(object);
  seam.End(call, closed != 0, HandleText(object));
  if (!call.inject) return closed;
  ::SetLastError(call.error);
  return FALSE;
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(Kind::kCreateFileW);
  const std::string detail = std::to_string(access) + ' ' + std::to_string(disposition) + ' ';
  const std::string path = ' ' + Utf8FromWide(name);
  if (call.inject) {
    seam.End(call, false, detail + HandleText(INVALID_HANDLE_VALUE) + path);
    ::SetLastError(call.error);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle =
      ::CreateFileW(name, access, share, security, disposition, flags, template_file);
  seam.End(call, handle != INVALID_HANDLE_VALUE, detail + HandleText(handle) + path);
  return handle;
}

DWORD GetFileType(HANDLE file) {
  return Through<DWORD>(
      Kind::kGetFileType, FILE_TYPE_UNKNOWN, [&] { return ::GetFileType(file); },
      [](DWORD type) { return type != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR; });
}

HANDLE GetStdHandle(DWORD which) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(Kind::kGetStdHandle);
  const HANDLE handle = call.inject ? INVALID_HANDLE_VALUE : ::GetStdHandle(which);
  seam.End(call, handle != INVALID_HANDLE_VALUE,
           std::to_string(static_cast<int>(which)) + ' ' + HandleText(handle));
  if (call.inject) ::SetLastError(call.error);
  return handle;
}

BOOL ReadConsoleInputW(HANDLE input, PINPUT_RECORD records, DWORD size, LPDWORD count) {
  *count = 0;
  return ThroughBool(Kind::kReadConsoleInputW,
                     [&] { return ::ReadConsoleInputW(input, records, size, count); });
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped) {
  *count = 0;
  return ThroughBool(Kind::kReadFile,
                     [&] { return ::ReadFile(file, buffer, size, count, overlapped); });
}

BOOL WriteConsoleW(HANDLE console, const VOID* text, DWORD size, LPDWORD count, LPVOID reserved) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(Kind::kWriteConsoleW);
  const std::string bytes =
      Utf8FromWide(std::wstring_view(static_cast<const wchar_t*>(text), size));
  *count = 0;
  BOOL written = FALSE;
  if (!call.inject) written = ::WriteConsoleW(console, text, size, count, reserved);
  const std::string taken =
      Utf8FromWide(std::wstring_view(static_cast<const wchar_t*>(text), *count));
  seam.End(call, written != 0, WriteDetail(console, static_cast<DWORD>(taken.size()), bytes));
  if (call.inject) ::SetLastError(call.error);
  return written;
}

BOOL WriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD count, LPOVERLAPPED overlapped) {
  Seam& seam = Seam::Get();
  const Call call = seam.Begin(Kind::kWriteFile);
  *count = 0;
  BOOL written = FALSE;
  if (!call.inject) {
    written = ::WriteFile(file, bytes, size, count, overlapped);
  } else if (call.short_write) {
    // A disk that takes the first half of what it is given, as a full one does.
    written = ::WriteFile(file, bytes, size / 2, count, overlapped);
  }
  const std::string detail =
      WriteDetail(file, *count, std::string_view(static_cast<const char*>(bytes), size));
  seam.End(call, written != 0, detail);
  if (call.inject && !call.short_write) ::SetLastError(call.error);
  return written;
}

// The calls of the PLAIN form: failed with their failure value, and
// traced as failed when the system returns it.
#define BRINDLEX_WIN32_DEFINE_OWN(Result, Name, Parameters, Arguments, failure)
#define BRINDLEX_WIN32_DEFINE_PLAIN(Result, Name, Parameters, Arguments, failure) \
  Result Name Parameters {                                                        \
    return Through<Result>(                                                       \
        Kind::k##Name, failure, [&] { return ::Name Arguments; },                 \
        [](Result result) { return result != failure; });                         \
  }
#define BRINDLEX_WIN32_DEFINE(Result, Name, Parameters, Arguments, failure, form, errors) \
  BRINDLEX_WIN32_DEFINE_##form(Result, Name, Parameters, Arguments, failure)
BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_DEFINE)
#undef BRINDLEX_WIN32_DEFINE
#undef BRINDLEX_WIN32_DEFINE_PLAIN
#undef BRINDLEX_WIN32_DEFINE_OWN

}  // namespace brindlex::platform::windows::win32
