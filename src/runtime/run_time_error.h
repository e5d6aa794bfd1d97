// SPDX-License-Identifier: MIT
// Numbered run-time errors: the one way any operation of the program fails.
//
// A RunTimeError is thrown at the failing call site and caught once, at the
// top of the run, where ErrorEnd reports it. Nothing else catches it, so the
// first failure always stops the run.
#ifndef BRINDLEX_RUNTIME_RUN_TIME_ERROR_H_
#define BRINDLEX_RUNTIME_RUN_TIME_ERROR_H_

#include <cstdint>
#include <exception>
#include <string_view>

#include "runtime/call_site.h"

namespace brindlex {

enum class ErrorCode : std::uint8_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The fixed message of an error number; "Unprintable error" for a number
// without one.
std::string_view ErrorText(int number);

// The 16-bit number that names a call site in error locations: made of the
// source file's path from its last "src/" on and the line, so it is the same
// in every run of one build and in every checkout folder.
std::uint16_t CallSiteId(CallSite site);
// The part of a source file's path that CallSiteId reads: from the last
// "src/" component on, or the whole path when it has none.
std::string_view SourceRelativePath(std::string_view file);

class RunTimeError : public std::exception {
 public:
  RunTimeError(ErrorCode code, std::uint16_t site) : code_(code), site_(site) {}

  ErrorCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  // The second number of the error location.
  std::uint16_t site() const { return site_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  std::uint16_t site_;
};

// Throws the error, located at the caller's call site.
[[noreturn]] void Raise(ErrorCode code, CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_RUN_TIME_ERROR_H_
