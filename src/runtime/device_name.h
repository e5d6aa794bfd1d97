// The device names with a colon ("KYBD:", "COM1:9600,N,8,1", ...).
#ifndef BRINDLEX_RUNTIME_DEVICE_NAME_H_
#define BRINDLEX_RUNTIME_DEVICE_NAME_H_

#include <optional>
#include <string>
#include <string_view>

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

// The host device behind COM1:, COM2: and LPT1: to LPT3:; nullopt for the
// others.
std::optional<std::string> DeviceHostPath(Device device);

// "KYBD:", "SCRN:" ...: the name a device channel records as its path.
std::string DeviceChannelPath(Device device);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_DEVICE_NAME_H_
