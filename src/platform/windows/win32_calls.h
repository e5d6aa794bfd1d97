// SPDX-License-Identifier: MIT
// The Win32 calls of the Windows platform: every one is made through a name
// of namespace win32. In an ordinary build each name is the system's own
// function, so the call is made directly. A build with BRINDLEX_WIN32_FAULTS
// (the windows-faults preset, for tests only) gets the calls that can fail
// (win32_failing_calls.h) from the fault seam instead: functions of the same
// names in this namespace, declared here and defined in the test kit
// (testkit/win32_faults), which can fail the n-th call of a kind with a
// chosen Win32 error. No source of the program names the seam's files.
#ifndef BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_
#define BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_

#include <windows.h>

#include "platform/windows/win32_failing_calls.h"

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

// The calls that can fail: the system's own, or in the fault build the seam's.
#ifndef BRINDLEX_WIN32_FAULTS
#define BRINDLEX_WIN32_USING(Result, Name, Parameters, Arguments, failure, form, errors) \
  using ::Name;
BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_USING)
#undef BRINDLEX_WIN32_USING
#else
#define BRINDLEX_WIN32_DECLARE(Result, Name, Parameters, Arguments, failure, form, errors) \
  Result Name Parameters;
BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_DECLARE)
#undef BRINDLEX_WIN32_DECLARE
#endif

}  // namespace brindlex::platform::windows::win32

#endif  // BRINDLEX_PLATFORM_WINDOWS_WIN32_CALLS_H_
