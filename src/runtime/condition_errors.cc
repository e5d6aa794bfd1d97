// SPDX-License-Identifier: MIT
#include "runtime/condition_errors.h"

#include <optional>

namespace brindlex {
namespace {

using platform::Condition;
using enum RefusedCall;
using enum ErrorCode;

struct Row {
  RefusedCall call;
  // nullopt: every condition that no row of the call names.
  std::optional<Condition> condition;
  ErrorCode disk;
  ErrorCode device;
};

constexpr std::optional<Condition> kAnyOther = std::nullopt;

// A name the host cannot hold is a bad file name, as the DOS rules' own
// refusals are. A full directory, and every refusal of the report's open or creation not
// named here, is "too many files"; a read-only file system is a
// write-protected disk. Whatever a device refuses is "device unavailable" at
// its open and "device I/O error" after it.
constexpr Row kRows[] = {
    {kDriveQuery, kAnyOther, kDeviceUnavailable, kDeviceUnavailable},
    {kCurrentDirectory, kAnyOther, kDeviceUnavailable, kDeviceUnavailable},

    {kOpenForReading, Condition::kBadName, kBadFileName, kDeviceUnavailable},
    {kOpenForReading, Condition::kPathNotFound, kPathNotFound, kDeviceUnavailable},
    {kOpenForReading, Condition::kTooManyFiles, kTooManyFiles, kDeviceUnavailable},
    {kOpenForReading, Condition::kLockConflict, kPermissionDenied, kDeviceUnavailable},
    {kOpenForReading, Condition::kAccessDenied, kPathFileAccessError, kDeviceUnavailable},
    {kOpenForReading, Condition::kIsDirectory, kPathFileAccessError, kDeviceUnavailable},
    {kOpenForReading, Condition::kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {kOpenForReading, kAnyOther, kFileNotFound, kDeviceUnavailable},

    {kOpenForWriting, Condition::kBadName, kBadFileName, kDeviceUnavailable},
    {kOpenForWriting, Condition::kPathNotFound, kPathNotFound, kDeviceUnavailable},
    {kOpenForWriting, Condition::kLockConflict, kPermissionDenied, kDeviceUnavailable},
    {kOpenForWriting, Condition::kWriteProtected, kPermissionDenied, kDeviceUnavailable},
    {kOpenForWriting, Condition::kAccessDenied, kPathFileAccessError, kDeviceUnavailable},
    {kOpenForWriting, Condition::kIsDirectory, kPathFileAccessError, kDeviceUnavailable},
    {kOpenForWriting, kAnyOther, kTooManyFiles, kDeviceUnavailable},

    {kCreate, Condition::kBadName, kBadFileName, kDeviceUnavailable},
    {kCreate, Condition::kPathNotFound, kPathNotFound, kDeviceUnavailable},
    {kCreate, Condition::kDirectoryFull, kTooManyFiles, kDeviceUnavailable},
    {kCreate, Condition::kLockConflict, kPermissionDenied, kDeviceUnavailable},
    {kCreate, Condition::kWriteProtected, kPermissionDenied, kDeviceUnavailable},
    {kCreate, Condition::kAccessDenied, kPathFileAccessError, kDeviceUnavailable},
    {kCreate, Condition::kIsDirectory, kPathFileAccessError, kDeviceUnavailable},
    {kCreate, kAnyOther, kTooManyFiles, kDeviceUnavailable},

    {kOpenDevice, kAnyOther, kDeviceUnavailable, kDeviceUnavailable},
    {kRawMode, kAnyOther, kDeviceIoError, kDeviceIoError},
    {kSerialLine, kAnyOther, kDeviceIoError, kDeviceIoError},

    {kRead, Condition::kLockConflict, kPermissionDenied, kDeviceIoError},
    {kRead, kAnyOther, kPathFileAccessError, kDeviceIoError},

    {kWrite, Condition::kDiskFull, kDiskFull, kDeviceIoError},
    {kWrite, Condition::kLockConflict, kPermissionDenied, kDeviceIoError},
    {kWrite, Condition::kWriteProtected, kPermissionDenied, kDeviceIoError},
    {kWrite, kAnyOther, kPathFileAccessError, kDeviceIoError},

    {kClose, Condition::kLockConflict, kPermissionDenied, kDeviceIoError},
    {kClose, kAnyOther, kPathFileAccessError, kDeviceIoError},
};

// The critical-error map: what a disk or device reports gives one error
// whichever operation met it. Drives, the current directory and a device
// that cannot be opened keep "device unavailable"; raw mode and line
// settings keep "device I/O error".
std::optional<ErrorCode> CriticalError(RefusedCall call, Condition condition,
                                       bool character_device) {
  switch (call) {
    case kDriveQuery:
    case kCurrentDirectory:
    case kOpenDevice:
    case kRawMode:
    case kSerialLine: return std::nullopt;
    case kOpenForReading:
    case kOpenForWriting:
    case kCreate:
      if (character_device) return std::nullopt;
      break;
    case kRead:
    case kWrite:
    case kClose: break;
  }
  switch (condition) {
    case Condition::kNotReady: return character_device ? kDeviceTimeout : kDiskNotReady;
    case Condition::kUnknownMedia: return character_device ? kDeviceIoError : kDiskMediaError;
    case Condition::kOutOfPaper: return kOutOfPaper;
    case Condition::kWriteFault: return kDeviceFault;
    case Condition::kDeviceFailure: return kDeviceIoError;
    default: return std::nullopt;
  }
}

}  // namespace

ErrorCode RefusalError(RefusedCall call, Condition condition, bool character_device) {
  if (const std::optional<ErrorCode> critical = CriticalError(call, condition, character_device)) {
    return *critical;
  }
  const Row* fallback = nullptr;
  for (const Row& row : kRows) {
    if (row.call != call) continue;
    if (row.condition == condition) return character_device ? row.device : row.disk;
    if (!row.condition) fallback = &row;
  }
  // Every kind of call has its row for any other condition.
  return character_device ? fallback->device : fallback->disk;
}

void RaiseRefusal(RefusedCall call, Condition condition, bool character_device, CallSite site) {
  Raise(RefusalError(call, condition, character_device), site);
}

}  // namespace brindlex
