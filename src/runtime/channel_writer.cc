// SPDX-License-Identifier: MIT
#include "runtime/channel_writer.h"

#include <algorithm>
#include <span>
#include <string>

#include "runtime/channel_release.h"
#include "runtime/condition_errors.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

using platform::Condition;

constexpr char kCr = '\x0D';
constexpr char kLf = '\x0A';
constexpr char kEndOfFile = '\x1A';

// Raises the error of a refused write or cut. The bytes held in the buffer
// are dropped and no cut remains pending, so that nothing is tried a second
// time at the close. A disk that took fewer bytes than given closes the file
// with what it took and frees the channel before the error goes on.
[[noreturn]] void RaiseWriteFailure(RunContext& run, FileChannel& channel, Condition condition,
                                    CallSite site) {
  channel.count = 0;
  channel.cut_pending = false;
  const ErrorCode error = RefusalError(RefusedCall::kWrite, condition, channel.character_device);
  if (error == ErrorCode::kDiskFull) ReleaseChannel(run, channel.number);
  Raise(error, site);
}

// The cut to zero length that comes before the first write to a disk file.
void CutIfPending(RunContext& run, FileChannel& channel, CallSite site) {
  if (!channel.cut_pending) return;
  channel.cut_pending = false;
  if (channel.held_output != nullptr) {
    channel.held_output->clear();
    return;
  }
  const Condition cut = run.os.Truncate(channel.handle);
  if (cut != Condition::kOk) RaiseWriteFailure(run, channel, cut, site);
}

// One write of the bytes to the channel's handle, after the pending cut.
void WriteToHandle(RunContext& run, FileChannel& channel, std::span<const char> bytes,
                   CallSite site) {
  CutIfPending(run, channel, site);
  if (channel.held_output != nullptr) {
    channel.held_output->append(bytes.data(), bytes.size());
    return;
  }
  std::size_t stored = 0;
  Condition written = run.os.Write(channel.handle, bytes, &stored);
  if (written == Condition::kOk && stored < bytes.size()) written = Condition::kDiskFull;
  if (written != Condition::kOk) RaiseWriteFailure(run, channel, written, site);
}

// A disk file takes whole buffers of 512 bytes; a remainder of a buffer's
// size or more, left after the buffer was filled and written, goes to the
// file in one direct write.
void PutToDisk(RunContext& run, FileChannel& channel, std::string_view bytes, CallSite site) {
  const std::size_t size = channel.buffer.size();
  const std::size_t room = size - channel.count;
  if (bytes.size() < room) {
    std::copy(bytes.begin(), bytes.end(),
              channel.buffer.begin() + static_cast<long>(channel.count));
    channel.count += bytes.size();
    return;
  }
  std::copy_n(bytes.begin(), room, channel.buffer.begin() + static_cast<long>(channel.count));
  channel.count = size;
  WriteToHandle(run, channel, channel.buffer, site);
  channel.count = 0;
  const std::string_view rest = bytes.substr(room);
  if (rest.size() >= size) {
    WriteToHandle(run, channel, rest, site);
  } else {
    std::copy(rest.begin(), rest.end(), channel.buffer.begin());
    channel.count = rest.size();
  }
}

// A character device takes every byte at once, except 0x1A, which is not
// passed on.
void PutToDevice(RunContext& run, FileChannel& channel, std::string_view bytes, CallSite site) {
  for (const char byte : bytes) {
    if (byte == kEndOfFile) continue;
    channel.buffer[0] = byte;
    channel.count = 1;
    WriteToHandle(run, channel, std::span<const char>(channel.buffer.data(), 1), site);
    channel.count = 0;
  }
}

// SCRN: goes through the console writer, where a CR LF pair is one line end.
// A CR waits in the one-byte buffer until the next byte shows whether an LF
// completes it.
void PutToConsole(RunContext& run, FileChannel& channel, std::string_view bytes) {
  std::string segment;
  for (const char byte : bytes) {
    if (channel.count == 1) {
      channel.count = 0;
      if (byte == kLf) {
        if (!segment.empty()) run.console->ConsoleWrite(segment);
        segment.clear();
        run.console->ConsoleEndLine();
        continue;
      }
      segment.push_back(kCr);
    }
    if (byte == kCr) {
      channel.buffer[0] = kCr;
      channel.count = 1;
    } else if (byte != kEndOfFile) {
      segment.push_back(byte);
    }
  }
  if (!segment.empty()) run.console->ConsoleWrite(segment);
}

// The column counter follows every byte, whatever becomes of it later: a CR
// returns it to 0, bytes below 0x20 do not move it, and it counts modulo 256.
void AdvanceColumn(FileChannel& channel, std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte == kCr) {
      channel.column = 0;
    } else if (static_cast<unsigned char>(byte) >= 0x20) {
      channel.column = static_cast<std::uint8_t>(channel.column + 1);
    }
  }
}

}  // namespace

void PutText(RunContext& run, FileChannel& channel, std::string_view text, CallSite site) {
  if (text.empty()) return;
  AdvanceColumn(channel, text);
  if (channel.console_writer) {
    PutToConsole(run, channel, text);
  } else if (channel.character_device) {
    PutToDevice(run, channel, text, site);
  } else {
    PutToDisk(run, channel, text, site);
  }
}

void PutInteger(RunContext& run, FileChannel& channel, std::int16_t value, CallSite site) {
  const int number = value;
  std::string text(1, number < 0 ? '-' : ' ');
  text += std::to_string(number < 0 ? -number : number);
  text += ' ';
  PutText(run, channel, text, site);
}

void TabTo(RunContext& run, FileChannel& channel, std::int16_t column, CallSite site) {
  const int target = column < 2 ? 1 : column;
  int next = channel.column + 1;
  if (target < next) {
    EndLine(run, channel, site);
    next = 1;
  }
  PutText(run, channel, std::string(static_cast<std::size_t>(target - next), ' '), site);
}

void EndLine(RunContext& run, FileChannel& channel, CallSite site) {
  PutText(run, channel, "\r\n", site);
}

void CompleteOutput(RunContext& run, FileChannel& channel, CallSite site) {
  if (channel.console_writer) {
    if (channel.count == 1) {
      channel.count = 0;
      run.console->ConsoleWrite(std::string(1, kCr));
    }
    return;
  }
  if (channel.count > 0) {
    WriteToHandle(run, channel, std::span<const char>(channel.buffer.data(), channel.count), site);
    channel.count = 0;
  }
  CutIfPending(run, channel, site);
}

}  // namespace brindlex
