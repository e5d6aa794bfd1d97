// The kinds of Platform call, for the fault injector and the call recorder
// that wrap a platform in tests.
#ifndef BRINDLEX_PLATFORM_FAKE_CALLS_H_
#define BRINDLEX_PLATFORM_FAKE_CALLS_H_

#include <string_view>

namespace brindlex::platform {

// One value per Platform member function, named as it is.
enum class Call {
  kEnvironment,
  kIsTerminal,
  kTerminalColumns,
  kLocaleIsCp437,
  kWriteStandardOutput,
  kWriteStandardError,
  kConventions,
  kIgnoreBreak,
  kRestoreBreak,
  kWaitForKey,
  kBuildNumber,
  kCurrentDrive,
  kQueryDrive,
  kCurrentDirectory,
  kHostPath,
  kDevicePath,
  kIdentify,
  kOpenForReading,
  kOpenForWriting,
  kCreateFile,
  kProbeWriting,
  kReadFileStart,
  kOpenStandardStream,
  kSetRawMode,
  kConfigureSerialLine,
  kRead,
  kWrite,
  kTruncate,
  kClose,
};

inline constexpr int kCallKinds = static_cast<int>(Call::kClose) + 1;

// "OpenForReading".
std::string_view CallName(Call call);

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_FAKE_CALLS_H_
