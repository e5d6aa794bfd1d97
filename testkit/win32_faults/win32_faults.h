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
#ifndef BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_
#define BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_

#include <windows.h>

#include "platform/windows/win32_failing_calls.h"

namespace brindlex::platform::windows::win32 {

#define BRINDLEX_WIN32_DECLARE(Result, Name, Parameters, Arguments, failure, form, errors) \
  Result Name Parameters;
BRINDLEX_WIN32_FAILING_CALLS(BRINDLEX_WIN32_DECLARE)
#undef BRINDLEX_WIN32_DECLARE

}  // namespace brindlex::platform::windows::win32

#endif  // BRINDLEX_TESTKIT_WIN32_FAULTS_WIN32_FAULTS_H_
