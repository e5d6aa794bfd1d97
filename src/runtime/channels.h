// SPDX-License-Identifier: MIT
// Opening and closing channels: the one way any channel is opened, for
// reading or for writing, on a file or on a device.
#ifndef BRINDLEX_RUNTIME_CHANNELS_H_
#define BRINDLEX_RUNTIME_CHANNELS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/channel_release.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"

namespace brindlex {

// What an open asks for.
struct OpenRequest {
  int number = 0;
  ChannelMode mode = ChannelMode::kInput;
  // Writing: a file that does not exist is created empty, then opened.
  bool create_missing = false;
};

// Where a resolved name leads on the host: a DOS reserved name's device, or
// the file as the platform finds it, and the identity of the host file it
// names now (none when it names nothing yet).
struct HostFile {
  std::string path;
  bool reserved_device = false;
  std::optional<platform::FileIdentity> identity;
};

// What a name opens, once every check that needs no open has passed: a
// device name with a colon, or a resolved file name and its host file.
struct OpenTarget {
  std::optional<DeviceName> device;
  platform::SerialSettings serial;  // COM1: and COM2: only
  ResolvedName resolved;
  HostFile host;
};

// The checks of an open, in their order, with nothing opened or created:
// the channel number (52), an empty name (52); for a device name the channel
// in use (55), a serial port's settings (64) and the direction the device
// takes (54, 68); for a file name ResolveFileName (64, 68), a wildcard in the
// last component (64), the channel in use (55) and the same file open on
// another channel (55: for reading, only a channel opened for writing
// counts).
OpenTarget CheckOpen(RunContext& run, std::string_view name, const OpenRequest& request,
                     CallSite site = CallSite());

// A look at what an open would reach, once CheckOpen has passed and before
// anything is opened or created; it may raise.
using TargetCheck = std::function<void(const OpenTarget& target)>;

// Opens the named file or device on the channel: CheckOpen, then the host
// open (and for writing the creation of a missing file), the character
// device's raw transfer and the buffer from text memory. Raises the errors
// of CheckOpen and those of the refusal table (53, 57, 67, 68, 70, 75, 76),
// 7 when the buffer does not fit; a failed open makes no channel record and
// leaves no handle open. A channel for writing starts with an empty buffer
// and column 0; what its output does at the close is up to its opener.
FileChannel& OpenChannel(RunContext& run, std::string_view name, const OpenRequest& request,
                         CallSite site = CallSite());
// The same, with a look at the target between CheckOpen and the open.
FileChannel& OpenChannel(RunContext& run, std::string_view name, const OpenRequest& request,
                         const TargetCheck& before_open, CallSite site = CallSite());

// OpenChannel for reading: positioned at the first byte of the file.
FileChannel& OpenForInput(RunContext& run, std::string_view name, int number,
                          CallSite site = CallSite());

// A channel for writing whose bytes are kept in memory instead of going to
// a file or device: the report of a preview, written as the file or device
// of that path would be written (a disk file's buffer and its pending cut,
// or a device's one byte at a time).
struct HeldOutput {
  int number = 0;
  std::string path;
  bool character_device = false;
  std::string* into = nullptr;  // the bytes written; the cut empties it
};
// Opens it, its buffer from text memory (7 at the site when it does not
// fit). REQUIRES: the number is free.
FileChannel& OpenHeldOutput(RunContext& run, const HeldOutput& output, CallSite site = CallSite());

// Closes the channel if it is open; nothing if it is not. A channel opened
// for writing first completes its output. The record is removed even when
// the close fails (70 or 75, 57 on a device).
void CloseChannel(RunContext& run, int number, CallSite site = CallSite());

// Closes every open channel in turn; the first failure stops it.
void CloseAllChannels(RunContext& run, CallSite site = CallSite());

// Closes every open channel, handing each failure to on_error and going on:
// the end of a failed run reports each failure and still closes the rest.
void CloseAllChannelsReporting(RunContext& run,
                               const std::function<void(const RunTimeError&)>& on_error,
                               CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CHANNELS_H_
