// SPDX-License-Identifier: MIT
// The Win32 calls of the Windows platform that can fail, each once, for all
// that treats them alike: their names in namespace win32 (win32_calls.h), the
// fault seam's declarations, kinds and plain definitions
// (testkit/win32_faults), and the errors its fault run gives them
// (tests/windows_faults/windows_faults.pl reads them from this file). A row is
//
//   X(Result, Name, (parameters), (arguments), failure, form, "errors")
//
// `failure` is what the function returns when it fails. `form` is PLAIN for a
// call that the seam fails with that value and traces as ok or failed by it,
// OWN for one whose seam definition is written out (a trace with the call's
// detail, a count cleared first, a handle closed all the same, another test
// of success). `errors` are the Win32 errors the fault run gives the call:
// those it meets at every occurrence, then after a '|' those it meets in turn;
// CRITICAL stands for the errors a disk or device itself reports. The serial
// lines' calls meet none on the fault run's boards, which have no COM port.
#ifndef BRINDLEX_PLATFORM_WINDOWS_WIN32_FAILING_CALLS_H_
#define BRINDLEX_PLATFORM_WINDOWS_WIN32_FAILING_CALLS_H_

// clang-format off
#define BRINDLEX_WIN32_FAILING_CALLS(X)                                                            \
  X(BOOL, CloseHandle, (HANDLE object), (object), FALSE, OWN,                                      \
    "INVALID_HANDLE | WRITE_FAULT DISK_FULL GEN_FAILURE")                                          \
  X(HANDLE, CreateFileW, (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, \
    DWORD disposition, DWORD flags, HANDLE template_file), (name, access, share, security,         \
    disposition, flags, template_file), INVALID_HANDLE_VALUE, OWN,                                 \
    "FILE_NOT_FOUND ACCESS_DENIED SHARING_VIOLATION DISK_FULL | PATH_NOT_FOUND "                   \
    "TOO_MANY_OPEN_FILES LOCK_VIOLATION CRITICAL")                                                 \
  X(BOOL, DuplicateHandle, (HANDLE source_process, HANDLE source, HANDLE target_process,           \
    LPHANDLE target, DWORD access, BOOL inherit, DWORD options), (source_process, source,          \
    target_process, target, access, inherit, options), FALSE, PLAIN,                               \
    "TOO_MANY_OPEN_FILES INVALID_HANDLE NOT_ENOUGH_MEMORY")                                        \
  X(BOOL, FlushConsoleInputBuffer, (HANDLE input), (input), FALSE, PLAIN, "INVALID_HANDLE")        \
  X(BOOL, GetCommState, (HANDLE line, LPDCB control), (line, control), FALSE, PLAIN,               \
    "INVALID_FUNCTION GEN_FAILURE")                                                                \
  X(BOOL, GetCommTimeouts, (HANDLE line, LPCOMMTIMEOUTS timeouts), (line, timeouts), FALSE, PLAIN, \
    "INVALID_FUNCTION GEN_FAILURE")                                                                \
  X(BOOL, GetConsoleMode, (HANDLE console, LPDWORD mode), (console, mode), FALSE, PLAIN,           \
    "INVALID_HANDLE | GEN_FAILURE")                                                                \
  X(BOOL, GetConsoleScreenBufferInfo, (HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO screen),        \
    (console, screen), FALSE, PLAIN, "INVALID_HANDLE GEN_FAILURE")                                 \
  X(DWORD, GetCurrentDirectoryW, (DWORD size, LPWSTR buffer), (size, buffer), 0, PLAIN,            \
    "ACCESS_DENIED | NOT_ENOUGH_MEMORY GEN_FAILURE")                                               \
  X(BOOL, GetDiskFreeSpaceExW, (LPCWSTR root, PULARGE_INTEGER free_to_caller,                      \
    PULARGE_INTEGER total, PULARGE_INTEGER total_free), (root, free_to_caller, total, total_free), \
    FALSE, PLAIN, "NOT_READY | INVALID_DRIVE ACCESS_DENIED GEN_FAILURE")                           \
  X(LPWCH, GetEnvironmentStringsW, (), (), nullptr, PLAIN, "NOT_ENOUGH_MEMORY")                    \
  X(DWORD, GetEnvironmentVariableW, (LPCWSTR name, LPWSTR buffer, DWORD size), (name, buffer,      \
    size), 0, PLAIN, "ENVVAR_NOT_FOUND NOT_ENOUGH_MEMORY")                                         \
  X(DWORD, GetFileAttributesW, (LPCWSTR name), (name), INVALID_FILE_ATTRIBUTES, PLAIN,             \
    "FILE_NOT_FOUND ACCESS_DENIED | PATH_NOT_FOUND SHARING_VIOLATION NOT_READY GEN_FAILURE")       \
  X(BOOL, GetFileInformationByHandle, (HANDLE file, LPBY_HANDLE_FILE_INFORMATION information),     \
    (file, information), FALSE, PLAIN, "INVALID_HANDLE NOT_READY GEN_FAILURE")                     \
  X(BOOL, GetFileInformationByHandleEx, (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,              \
    LPVOID information, DWORD size), (file, kind, information, size), FALSE, PLAIN,                \
    "INVALID_FUNCTION | INVALID_PARAMETER GEN_FAILURE")                                            \
  X(DWORD, GetFileType, (HANDLE file), (file), FILE_TYPE_UNKNOWN, OWN,                             \
    "INVALID_HANDLE GEN_FAILURE")                                                                  \
  X(HANDLE, GetStdHandle, (DWORD which), (which), INVALID_HANDLE_VALUE, OWN, "INVALID_HANDLE")     \
  X(BOOL, LockFileEx, (HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,            \
    LPOVERLAPPED overlapped), (file, flags, reserved, low, high, overlapped), FALSE, PLAIN,        \
    "LOCK_VIOLATION | SHARING_VIOLATION INVALID_FUNCTION NOT_READY")                               \
  X(BOOL, ReadConsoleInputW, (HANDLE input, PINPUT_RECORD records, DWORD size, LPDWORD count),     \
    (input, records, size, count), FALSE, OWN, "OPERATION_ABORTED INVALID_HANDLE")                 \
  X(BOOL, ReadFile, (HANDLE file, LPVOID buffer, DWORD size, LPDWORD count,                        \
    LPOVERLAPPED overlapped), (file, buffer, size, count, overlapped), FALSE, OWN,                 \
    "ACCESS_DENIED LOCK_VIOLATION | INVALID_HANDLE CRITICAL")                                      \
  X(BOOL, SetCommState, (HANDLE line, LPDCB control), (line, control), FALSE, PLAIN,               \
    "INVALID_PARAMETER GEN_FAILURE")                                                               \
  X(BOOL, SetCommTimeouts, (HANDLE line, LPCOMMTIMEOUTS timeouts), (line, timeouts), FALSE, PLAIN, \
    "INVALID_PARAMETER GEN_FAILURE")                                                               \
  X(BOOL, SetConsoleCtrlHandler, (PHANDLER_ROUTINE handler, BOOL add), (handler, add), FALSE,      \
    PLAIN, "NOT_ENOUGH_MEMORY | INVALID_PARAMETER")                                                \
  X(BOOL, SetConsoleMode, (HANDLE console, DWORD mode), (console, mode), FALSE, PLAIN,             \
    "INVALID_HANDLE INVALID_PARAMETER")                                                            \
  X(BOOL, SetEndOfFile, (HANDLE file), (file), FALSE, PLAIN,                                       \
    "ACCESS_DENIED WRITE_PROTECT DISK_FULL GEN_FAILURE")                                           \
  X(BOOL, SetFilePointerEx, (HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position,         \
    DWORD method), (file, distance, position, method), FALSE, PLAIN,                               \
    "INVALID_HANDLE SEEK GEN_FAILURE")                                                             \
  X(BOOL, UnlockFileEx, (HANDLE file, DWORD reserved, DWORD low, DWORD high,                       \
    LPOVERLAPPED overlapped), (file, reserved, low, high, overlapped), FALSE, PLAIN,               \
    "NOT_LOCKED | INVALID_HANDLE")                                                                 \
  X(int, WideCharToMultiByte, (UINT code_page, DWORD flags, LPCWCH wide, int wide_size,            \
    LPSTR bytes, int size, LPCCH default_char, LPBOOL used_default), (code_page, flags, wide,      \
    wide_size, bytes, size, default_char, used_default), 0, PLAIN,                                 \
    "INSUFFICIENT_BUFFER NO_UNICODE_TRANSLATION")                                                  \
  X(BOOL, WriteConsoleW, (HANDLE console, const VOID* text, DWORD size, LPDWORD count,             \
    LPVOID reserved), (console, text, size, count, reserved), FALSE, OWN,                          \
    "NO_DATA | INVALID_HANDLE BROKEN_PIPE GEN_FAILURE")                                            \
  X(BOOL, WriteFile, (HANDLE file, LPCVOID bytes, DWORD size, LPDWORD count,                       \
    LPOVERLAPPED overlapped), (file, bytes, size, count, overlapped), FALSE, OWN,                  \
    "SHORT DISK_FULL ACCESS_DENIED | HANDLE_DISK_FULL INVALID_HANDLE LOCK_VIOLATION NO_DATA "      \
    "CRITICAL")

// clang-format on

#endif  // BRINDLEX_PLATFORM_WINDOWS_WIN32_FAILING_CALLS_H_
