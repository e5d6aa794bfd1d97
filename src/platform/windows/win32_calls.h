// SPDX-License-Identifier: MIT
// The Win32 calls of the Windows platform: every one is made through a name
// of namespace win32. In an ordinary build each name is the system's own
// function, so the call is made directly. A build with BRINDLEX_WIN32_FAULTS
// (the windows-faults preset, for tests only) gets the calls that can fail
// from the fault seam instead (testkit/win32_faults/win32_faults.h), which can fail the
// n-th call of a kind with a chosen Win32 error.
#ifndef BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_
#define BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_

#include <windows.h>

#ifdef BRINDLEX_WIN32_FAULTS
#include "win32_faults.h"
#endif

namespace brindlex::platform::windows::win32 {

// The calls that cannot fail. GetLastError, which reads the error that the
// last call left (the seam's too), is called as the system's own. So is
// GetShortPathNameW, whose failure only leaves --check's hint without a
// short name.
using ::FreeEnvironmentStringsW;
using ::GetConsoleOutputCP;
using ::GetCurrentProcess;
using ::GetShortPathNameW;
using ::SetErrorMode;
using ::Sleep;

#ifndef BRINDLEX_WIN32_FAULTS
using ::CloseHandle;
using ::CreateFileW;
using ::DuplicateHandle;
using ::FlushConsoleInputBuffer;
using ::GetCommState;
using ::GetCommTimeouts;
using ::GetConsoleMode;
using ::GetConsoleScreenBufferInfo;
using ::GetCurrentDirectoryW;
using ::GetDiskFreeSpaceExW;
using ::GetEnvironmentStringsW;
using ::GetEnvironmentVariableW;
using ::GetFileAttributesW;
using ::GetFileInformationByHandle;
using ::GetFileInformationByHandleEx;
using ::GetFileType;
using ::GetStdHandle;
using ::LockFileEx;
using ::ReadConsoleInputW;
using ::ReadFile;
using ::SetCommState;
using ::SetCommTimeouts;
using ::SetConsoleCtrlHandler;
using ::SetConsoleMode;
using ::SetEndOfFile;
using ::SetFilePointerEx;
using ::UnlockFileEx;
using ::WideCharToMultiByte;
using ::WriteConsoleW;
using ::WriteFile;
#endif

}  // namespace brindlex::platform::windows::win32

#endif  // BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_
