// SPDX-License-Identifier: MIT
// The fault seam of the Windows platform, compiled only with
// BRINDLEX_WIN32_FAULTS: each Win32 call that can fail, under its own name and
// signature, so that a test can fail the n-th call of one kind.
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
#ifndef BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_
#define BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_

#include <windows.h>

namespace brindlex::platform::windows::win32 {

BOOL CloseHandle(HANDLE object);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file);
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
BOOL FlushConsoleInputBuffer(HANDLE input);
BOOL GetCommState(HANDLE line, LPDCB control);
BOOL GetCommTimeouts(HANDLE line, LPCOMMTIMEOUTS timeouts);
BOOL GetConsoleMode(HANDLE console, LPDWORD mode);
BOOL GetConsoleScreenBufferInfo(HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO screen);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL GetDiskFreeSpaceExW(LPCWSTR root, PULARGE_INTEGER free_to_caller, PULARGE_INTEGER total,
                         PULARGE_INTEGER total_free);
LPWCH GetEnvironmentStringsW();
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
DWORD GetFileAttributesW(LPCWSTR name);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                  DWORD size);
DWORD GetFileType(HANDLE file);
HANDLE GetStdHandle(DWORD which);
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                LPOVERLAPPED overlapped);
BOOL ReadConsoleInputW(HANDLE input, PINPUT_RECORD records, DWORD size, LPDWORD count);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped);
BOOL SetCommState(HANDLE line, LPDCB control);
BOOL SetCommTimeouts(HANDLE line, LPCOMMTIMEOUTS timeouts);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
BOOL SetConsoleMode(HANDLE console, DWORD mode);
BOOL SetEndOfFile(HANDLE file);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method);
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED overlapped);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_size, LPSTR bytes,
                        int size, LPCCH default_char, LPBOOL used_default);
BOOL WriteConsoleW(HANDLE console, const VOID* text, DWORD size, LPDWORD count, LPVOID reserved);
BOOL WriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD count, LPOVERLAPPED overlapped);

}  // namespace brindlex::platform::windows::win32

#endif  // BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_
