// SPDX-License-Identifier: MIT
// Starting the program on Windows: CreateProcessW with the standard handles
// given, as a board's event starts it.
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

// The Windows name of a path: one of the build machine's under wine is on
// drive Z:.
std::wstring WindowsPath(const std::string& path) {
  std::wstring wide = std::filesystem::path(path).wstring();
  if (!wide.empty() && (wide[0] == L'/' || wide[0] == L'\\')) wide = L"Z:" + wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void AppendEntry(const std::string& entry, std::wstring* block) {
  *block += std::filesystem::path(entry).wstring();
  *block += L'\0';
}

RunResult Run(const std::string& directory, const std::string& environment,
              const std::vector<std::string>& arguments) {
  TempDir scratch;
  const std::string output_path = scratch / "stdout";
  const HANDLE input = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = Inheritable(WindowsPath(output_path), GENERIC_WRITE, CREATE_ALWAYS);
  const std::string errors_path = scratch / "stderr";
  const HANDLE errors = Inheritable(WindowsPath(errors_path), GENERIC_WRITE, CREATE_ALWAYS);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      errors == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open the standard streams");
  }
  const std::wstring program = WindowsPath(ExecutablePath());
  std::wstring command_line = L"\"" + program + L"\"";
  for (const std::string& argument : arguments) {
    command_line += L" \"" + std::filesystem::path(argument).wstring() + L"\"";
  }
  // A small environment of its own, as on the other system; the system's
  // root keeps the system's own libraries loadable.
  std::wstring block;
  AppendEntry("PATH=C:\\windows\\system32;C:\\windows", &block);
  AppendEntry("SystemRoot=C:\\windows", &block);
  if (!environment.empty()) AppendEntry(environment, &block);
  block += L'\0';

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  const std::wstring folder = WindowsPath(directory);
  // Under wine a start is now and then refused on a loaded machine, before
  // the program runs at all; a few more tries tell that from a real refusal.
  BOOL started = 0;
  DWORD refusal = 0;
  for (int attempt = 0; attempt < 4 && started == 0; ++attempt) {
    if (attempt > 0) Sleep(static_cast<DWORD>(200 * attempt));
    started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                             folder.c_str(), &startup, &process);
    if (started == 0) refusal = GetLastError();
  }
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(errors);
  if (started == 0) {
    throw std::runtime_error("cannot start " + ExecutablePath() + " (error " +
                             std::to_string(refusal) + ")");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  RunResult result;
  result.exit_status = static_cast<int>(exit_code);
  result.output = ReadFileBytes(output_path);
  result.errors = ReadFileBytes(errors_path);
  return result;
}

}  // namespace

std::string ExecutablePath() {
  return BRINDLEX_EXECUTABLE;
}

RunResult RunBrindlex(const std::string& directory, const std::string& environment) {
  return Run(directory, environment, {});
}

RunResult RunBrindlexWithArguments(const std::string& directory,
                                   const std::vector<std::string>& arguments) {
  return Run(directory, {}, arguments);
}

bool FileSizeCanBeLimited() {
  return false;
}

RunResult RunBrindlexWithFileSizeLimit(const std::string& /*directory*/, std::uint64_t /*limit*/) {
  throw std::logic_error("a process's file size cannot be limited on Windows");
}

}  // namespace brindlex::testing
