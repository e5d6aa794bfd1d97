// SPDX-License-Identifier: MIT
// The console, the keyboard, the standard streams and the process.
#include <string>

#include "platform/windows/platform.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace brindlex::platform::windows {
namespace {

HANDLE StandardHandle(StandardStream stream) {
  return win32::GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE
                                                              : STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         win32::GetConsoleMode(handle, &mode) != 0;
}

// Ctrl+C and Ctrl+Break do nothing; every other event keeps its default.
BOOL WINAPI SwallowBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// A key going down that is more than Shift, Ctrl or Alt alone.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown == 0) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: return false;
    default: return true;
  }
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD size = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (win32::WriteFile(handle, bytes.data(), size, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteConsoleAll(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD size = text.size() > 8192 ? 8192 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (win32::WriteConsoleW(console, text.data(), size, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::optional<std::string> WindowsPlatform::Environment(std::string_view name) {
  LPWCH block = win32::GetEnvironmentStringsW();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> value;
  // The names of the command shell's entries ("=C:") begin with '='.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::string text = Cp437FromWide(entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      value = text.substr(name.size() + 1);
      break;
    }
  }
  win32::FreeEnvironmentStringsW(block);
  return value;
}

bool WindowsPlatform::IsTerminal(StandardStream stream) {
  return IsConsole(StandardHandle(stream));
}

int WindowsPlatform::TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (win32::GetConsoleScreenBufferInfo(StandardHandle(StandardStream::kOutput), &screen) == 0) {
    return 0;
  }
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

bool WindowsPlatform::LocaleIsCp437() {
  // The console is written in UTF-16, whatever its code page.
  return false;
}

bool WindowsPlatform::WriteStandardOutput(std::string_view bytes) {
  const HANDLE output = StandardHandle(StandardStream::kOutput);
  if (!IsConsole(output)) return WriteAll(output, bytes);
  if (!console_sequences_on_) {
    // The cursor movements of the console writer are virtual-terminal
    // sequences.
    DWORD mode = 0;
    if (win32::GetConsoleMode(output, &mode) != 0) {
      win32::SetConsoleMode(output,
                            mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    console_sequences_on_ = true;
  }
  return WriteConsoleAll(output, ConsoleText(bytes));
}

bool WindowsPlatform::WriteStandardError(std::string_view bytes) {
  const HANDLE error = win32::GetStdHandle(STD_ERROR_HANDLE);
  if (!IsConsole(error)) return WriteAll(error, bytes);
  return WriteConsoleAll(error, ConsoleText(bytes));
}

// Options may begin with '/', text files end their lines in CR LF.
HostConventions WindowsPlatform::Conventions() {
  return HostConventions{true, "\r\n"};
}

std::optional<std::string> WindowsPlatform::ShellPath(const std::string& host_path) {
  // On a console the path is shown like any other text, as UTF-8.
  if (IsConsole(StandardHandle(StandardStream::kOutput))) return host_path;
  // The command shell turns what it reads into text with the console's code
  // page (chcp); without a console that is 0, the ANSI code page, for both.
  const UINT code_page = win32::GetConsoleOutputCP();
  if (code_page == CP_UTF8) return host_path;
  const std::wstring wide = WideFromUtf8(host_path);
  if (wide.empty()) return std::nullopt;
  const int length = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int size = win32::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                              nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy != FALSE) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (win32::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length, text.data(),
                                 size, nullptr, &lossy) != size ||
      lossy != FALSE) {
    return std::nullopt;
  }
  return text;
}

void WindowsPlatform::IgnoreBreak() {
  if (break_ignored_) return;
  win32::SetConsoleCtrlHandler(SwallowBreak, TRUE);
  break_ignored_ = true;
}

void WindowsPlatform::RestoreBreak() {
  if (!break_ignored_) return;
  win32::SetConsoleCtrlHandler(SwallowBreak, FALSE);
  break_ignored_ = false;
}

void WindowsPlatform::WaitForKey() {
  const HANDLE input = StandardHandle(StandardStream::kInput);
  win32::Sleep(100);
  win32::FlushConsoleInputBuffer(input);
  DWORD saved = 0;
  if (win32::GetConsoleMode(input, &saved) == 0) return;
  // Mode 0: no line input, no echo, and Ctrl+C is a key like any other.
  win32::SetConsoleMode(input, 0);
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (win32::ReadConsoleInputW(input, &record, 1, &count) == 0) break;
    if (count == 1 && IsKeyPress(record)) break;
  }
  win32::FlushConsoleInputBuffer(input);
  win32::SetConsoleMode(input, saved);
}

std::uint16_t WindowsPlatform::BuildNumber() {
  // Where this build put a function, relative to where the image was loaded,
  // so that address-space randomisation leaves it the same in every run.
  const auto address = reinterpret_cast<std::uintptr_t>(&NewPlatform) -
                       reinterpret_cast<std::uintptr_t>(&__ImageBase);
  return static_cast<std::uint16_t>((address >> 4) & 0xFFFF);
}

Condition WindowsPlatform::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  const HANDLE process = win32::GetCurrentProcess();
  HANDLE copy = nullptr;
  if (win32::DuplicateHandle(process, StandardHandle(stream), process, &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS) == 0) {
    return GetLastError() == ERROR_TOO_MANY_OPEN_FILES ? Condition::kTooManyFiles
                                                       : Condition::kDeviceUnavailable;
  }
  OwnedHandle stream_copy(copy);
  DWORD type = FILE_TYPE_UNKNOWN;
  if (const Condition typed = FileTypeOf(copy, &type); typed != Condition::kOk) return typed;
  OpenedFile opened;
  opened.character_device = true;
  opened.handle = Adopt(std::move(stream_copy), type);
  *file = opened;
  return Condition::kOk;
}

Condition WindowsPlatform::SetRawMode(Handle handle) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Condition::kIoError;
  DWORD mode = 0;
  if (open->saved_console_mode || win32::GetConsoleMode(open->handle.get(), &mode) == 0) {
    return Condition::kOk;
  }
  // An input console loses line input, echo and processed input. An output
  // console keeps its mode: without processed output a console shows CR, LF,
  // BEL, BS and TAB as glyphs instead of acting on them, as a DOS screen and a
  // terminal without output processing do.
  constexpr DWORD kInputCooking = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (win32::GetConsoleScreenBufferInfo(open->handle.get(), &screen) != 0) return Condition::kOk;
  const DWORD raw = mode & ~kInputCooking;
  if (win32::SetConsoleMode(open->handle.get(), raw) == 0) return Condition::kIoError;
  open->saved_console_mode = mode;
  return Condition::kOk;
}

}  // namespace brindlex::platform::windows
