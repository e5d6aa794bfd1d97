// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <termios.h>

#include <cstddef>

#include "platform/posix/retry.h"
#include "platform/posix/termios.h"

namespace brindlex::platform::posix {
namespace {

// The termios speed of a line speed in bits per second; B0 when there is none.
speed_t SpeedOf(int bits_per_second) {
  switch (bits_per_second) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

}  // namespace

// Reads the line's current termios state, changes only what settings asks for and writes it back
// in one call. A speed, data_bits or stop_bits of 0 keeps what the line has, and a failure before
// that last call leaves the line untouched.
Condition PosixPlatform::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  if (!IsTerminalDescriptor(handle)) return Condition::kOk;
  termios line{};
  if (RetryInterrupted([&] { return tcgetattr(handle, &line); }) != 0) return Condition::kIoError;
  if (settings.speed != 0) {
    const speed_t speed = SpeedOf(settings.speed);
    // B0 must not reach the line: besides marking an unlisted speed here, it tells termios to hang
    // up.
    if (speed == B0 || cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0) {
      return Condition::kIoError;
    }
  }
  if (settings.parity == 'N') line.c_cflag &= ~Flags(PARENB);
  // PARENB alone means even parity, so a PARODD left from earlier settings has to go.
  if (settings.parity == 'E') line.c_cflag = (line.c_cflag | Flags(PARENB)) & ~Flags(PARODD);
  if (settings.parity == 'O') line.c_cflag |= Flags(PARENB | PARODD);
  if (settings.data_bits != 0) {
    static constexpr tcflag_t kSizes[] = {Flags(CS5), Flags(CS6), Flags(CS7), Flags(CS8)};
    // CSIZE is a field of several bits, so it is cleared before the new size goes in; 8 data bits
    // take index 3, CS8.
    line.c_cflag =
        (line.c_cflag & ~Flags(CSIZE)) | kSizes[static_cast<std::size_t>(settings.data_bits - 5)];
  }
  if (settings.stop_bits == 1) line.c_cflag &= ~Flags(CSTOPB);
  if (settings.stop_bits == 2) line.c_cflag |= Flags(CSTOPB);
  // TCSADRAIN lets output already written leave under the old settings first.
  if (RetryInterrupted([&] { return tcsetattr(handle, TCSADRAIN, &line); }) != 0) {
    return Condition::kIoError;
  }
  return Condition::kOk;
}

}  // namespace brindlex::platform::posix
