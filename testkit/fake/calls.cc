// SPDX-License-Identifier: MIT
#include "testkit/fake/calls.h"

namespace brindlex::platform {

std::string_view CallName(Call call) {
  switch (call) {
    case Call::kEnvironment: return "Environment";
    case Call::kIsTerminal: return "IsTerminal";
    case Call::kTerminalColumns: return "TerminalColumns";
    case Call::kLocaleIsCp437: return "LocaleIsCp437";
    case Call::kWriteStandardOutput: return "WriteStandardOutput";
    case Call::kWriteStandardError: return "WriteStandardError";
    case Call::kConventions: return "Conventions";
    case Call::kShellPath: return "ShellPath";
    case Call::kIgnoreBreak: return "IgnoreBreak";
    case Call::kRestoreBreak: return "RestoreBreak";
    case Call::kWaitForKey: return "WaitForKey";
    case Call::kBuildNumber: return "BuildNumber";
    case Call::kCurrentDrive: return "CurrentDrive";
    case Call::kQueryDrive: return "QueryDrive";
    case Call::kCurrentDirectory: return "CurrentDirectory";
    case Call::kHostPath: return "HostPath";
    case Call::kDevicePath: return "DevicePath";
    case Call::kIdentify: return "Identify";
    case Call::kOpenForReading: return "OpenForReading";
    case Call::kOpenForWriting: return "OpenForWriting";
    case Call::kHoldWriteLock: return "HoldWriteLock";
    case Call::kCreateFile: return "CreateFile";
    case Call::kProbeWriting: return "ProbeWriting";
    case Call::kReadFileStart: return "ReadFileStart";
    case Call::kOpenStandardStream: return "OpenStandardStream";
    case Call::kSetRawMode: return "SetRawMode";
    case Call::kConfigureSerialLine: return "ConfigureSerialLine";
    case Call::kRead: return "Read";
    case Call::kWrite: return "Write";
    case Call::kTruncate: return "Truncate";
    case Call::kClose: return "Close";
  }
  return "UnknownCall";
}

}  // namespace brindlex::platform
