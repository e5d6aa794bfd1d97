// Opening a channel for reading and closing channels.
#ifndef BRINDLEX_RUNTIME_CHANNELS_H_
#define BRINDLEX_RUNTIME_CHANNELS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/device_name.h"
#include "runtime/file_name.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"

namespace brindlex {

// Opens the named file or device for reading on the channel, positioned at
// its first byte. Raises every error of the open rules (52, 54, 55, 57, 64,
// 67, 68, 70, 75, 76, 53, 7); a failed open makes no channel record.
FileChannel& OpenForInput(RunContext& run, std::string_view name, int number);

// ResolveFileName for a file to be opened: also 64 for '*' or '?' in the
// last component.
ResolvedName ResolveNameForOpen(RunContext& run, std::string_view name);

// Where a resolved name leads on the host for this direction: a DOS reserved
// name's device, or the file as the platform finds it, and the identity of
// the host file it names now (none when it names nothing yet).
struct HostFile {
  std::string path;
  bool reserved_device = false;
  std::optional<platform::FileIdentity> identity;
};
HostFile LocateHostFile(RunContext& run, const ResolvedName& name, platform::Access access);

// Makes the record of a channel whose file or device was just opened: raw
// transfer on a character device (57 when refused), its buffer (512 bytes,
// 1 on a character device) from text memory (7 when it does not fit). When
// either fails the handle is closed again, so a failed open leaves nothing.
FileChannel& AddChannel(RunContext& run, int number, ChannelMode mode,
                        const platform::OpenedFile& file, std::string path);

// The serial line settings of COM1: or COM2: (none for other devices).
// Raises 64 "Bad file name" for settings that name no line settings.
platform::SerialSettings SerialSettingsOf(const DeviceName& name);

// Applies a serial port's settings to its open channel; a port that refuses
// them is released again and 57 "Device I/O error" raised.
void ConfigureSerialPort(RunContext& run, FileChannel& channel,
                         const platform::SerialSettings& settings);

// Closes the channel if it is open; nothing if it is not. A channel opened
// for writing first completes its output. The record is removed even when
// the close fails (70 or 75, as for a refused read).
void CloseChannel(RunContext& run, int number);

// Closes the handle (ignoring a failure of the close), gives back the buffer
// and removes the record, without completing the output: for a channel that
// must be released on the way to an error already raised.
void ReleaseChannel(RunContext& run, int number);

// Closes every open channel in turn; the first failure stops it.
void CloseAllChannels(RunContext& run);

// Closes every open channel, handing each failure to on_error and going on:
// the end of a failed run reports each failure and still closes the rest.
void CloseAllChannelsReporting(RunContext& run,
                               const std::function<void(const RunTimeError&)>& on_error);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_CHANNELS_H_
