// SPDX-License-Identifier: MIT
#include "platform/platform.h"

namespace brindlex::platform {

// Maps a Condition to the spelling of its enumerator through a switch; each result views a string
// literal, so it stays valid for the whole run and needs no freeing.
std::string_view ConditionName(Condition condition) {
  // Without a default label, a compiler that checks switches over enums can point out a new
  // Condition that has no case here.
  switch (condition) {
    case Condition::kOk: return "kOk";
    case Condition::kFileNotFound: return "kFileNotFound";
    case Condition::kPathNotFound: return "kPathNotFound";
    case Condition::kTooManyFiles: return "kTooManyFiles";
    case Condition::kAccessDenied: return "kAccessDenied";
    case Condition::kIsDirectory: return "kIsDirectory";
    case Condition::kLockConflict: return "kLockConflict";
    case Condition::kWriteProtected: return "kWriteProtected";
    case Condition::kDirectoryFull: return "kDirectoryFull";
    case Condition::kDiskFull: return "kDiskFull";
    case Condition::kDeviceUnavailable: return "kDeviceUnavailable";
    case Condition::kBadName: return "kBadName";
    case Condition::kNotReady: return "kNotReady";
    case Condition::kUnknownMedia: return "kUnknownMedia";
    case Condition::kOutOfPaper: return "kOutOfPaper";
    case Condition::kWriteFault: return "kWriteFault";
    case Condition::kDeviceFailure: return "kDeviceFailure";
    case Condition::kIoError: return "kIoError";
  }
  // Reached only by a value outside the enumerators, such as static_cast<Condition>(99); without
  // this return, running off the end would be undefined behaviour.
  return "kUnknownCondition";
}

}  // namespace brindlex::platform
