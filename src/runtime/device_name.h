// SPDX-License-Identifier: MIT
// The device names with a colon ("KYBD:", "COM1:9600,N,8,1", ...).
#ifndef BRINDLEX_RUNTIME_DEVICE_NAME_H_
#define BRINDLEX_RUNTIME_DEVICE_NAME_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace brindlex {

enum class Device { kKybd, kScrn, kCons, kCom1, kCom2, kLpt1, kLpt2, kLpt3, kPipe };

struct DeviceName {
  Device device;
  // What follows the colon: a serial port's settings.
  std::string settings;
};

// A name of at least 5 bytes whose first four are one of the device names in
// either letter case and whose fifth is ':'; nullopt for a file name.
std::optional<DeviceName> ParseDeviceName(std::string_view name);

inline bool IsSerialPort(Device device) {
  return device == Device::kCom1 || device == Device::kCom2;
}

// The serial line settings after a COM1: or COM2: colon: speed, parity (N, E
// or O, either case), data bits (5 to 8) and stop bits (1 or 2), separated by
// commas; any of them may be left out ("COM1:2400", "COM1:,E"). nullopt for
// settings that name no such values.
std::optional<platform::SerialSettings> ParseSerialSettings(std::string_view settings);

// The host device behind COM1:, COM2: and LPT1: to LPT3:; nullopt for the
// others.
std::optional<platform::HostDevice> HostDeviceOf(Device device);

// "KYBD:", "SCRN:" ...: the name a device channel records as its path.
std::string DeviceChannelPath(Device device);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_DEVICE_NAME_H_
