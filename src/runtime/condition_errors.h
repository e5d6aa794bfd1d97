// SPDX-License-Identifier: MIT
// The one table that turns a refused platform call into a numbered error.
#ifndef BRINDLEX_RUNTIME_CONDITION_ERRORS_H_
#define BRINDLEX_RUNTIME_CONDITION_ERRORS_H_

#include "platform/platform.h"
#include "runtime/call_site.h"
#include "runtime/run_time_error.h"

namespace brindlex {

// The kinds of platform call whose refusal ends the run.
enum class RefusedCall {
  kDriveQuery,        // the drive-exists query of a name's drive
  kCurrentDirectory,  // the current directory put in front of a relative name
  kOpenForReading,    // a file opened for reading
  kOpenForWriting,    // an existing file opened for writing
  kCreate,            // a missing file created for writing
  kOpenDevice,        // a device (a device name, a reserved name, a standard stream)
  kRawMode,           // a character device switched to raw transfer
  kSerialLine,        // a serial port's line settings
  kRead,              // a read of a channel's buffer
  kWrite,             // a write of a channel's buffer, or the cut before it
  kClose,             // the close of a channel's handle
};

// The error of a refused call: by the kind of call and the condition the
// platform reported, on a disk file or on a character device.
// REQUIRES: condition is not kOk.
ErrorCode RefusalError(RefusedCall call, platform::Condition condition, bool character_device);

// Raises RefusalError(call, condition, character_device) at the site.
[[noreturn]] void RaiseRefusal(RefusedCall call, platform::Condition condition,
                               bool character_device, CallSite site);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CONDITION_ERRORS_H_
