// SPDX-License-Identifier: MIT
#include "runtime/device_name.h"

#include <array>
#include <utility>

#include "runtime/file_name.h"

namespace brindlex {
namespace {

// Recognizes a device name by its first four letters and a colon, and hands on the text after the
// colon unread. ParseSerialSettings later interprets that text for a serial port, and HostDeviceOf
// tells which devices have a host device behind them. This table serves both directions:
// ParseDeviceName searches it by text, DeviceChannelPath by device. Its texts must be four
// capitals, since the parser compares exactly four capitalized bytes.
constexpr std::array<std::pair<std::string_view, Device>, 9> kDevices = {{
    {"KYBD", Device::kKybd},
    {"SCRN", Device::kScrn},
    {"CONS", Device::kCons},
    {"COM1", Device::kCom1},
    {"COM2", Device::kCom2},
    {"LPT1", Device::kLpt1},
    {"LPT2", Device::kLpt2},
    {"LPT3", Device::kLpt3},
    {"PIPE", Device::kPipe},
}};

}  // namespace

std::optional<DeviceName> ParseDeviceName(std::string_view name) {
  // The size test comes first so that name[4] exists. "C:LPT1:" is refused here because its fifth
  // byte is 'T'.
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  std::string head;
  for (std::size_t i = 0; i < 4; ++i) head.push_back(Capital(name[i]));
  for (const auto& [text, device] : kDevices) {
    if (head == text) return DeviceName{device, std::string(name.substr(5))};
  }
  return std::nullopt;
}

// Splits the text at commas into at most four fields, then checks each one that is not empty. A
// field left out keeps the value of a fresh SerialSettings: ",E" sets only the parity.
std::optional<platform::SerialSettings> ParseSerialSettings(std::string_view settings) {
  platform::SerialSettings serial;
  std::string_view fields[4];
  std::size_t count = 0;
  for (;;) {
    const std::size_t comma = settings.find(',');
    // Reaching this point with four fields stored means that a fourth comma was found, so
    // "9600,N,8,1," is refused even though nothing follows it.
    if (count == 4) return std::nullopt;
    fields[count++] = settings.substr(0, comma);
    if (comma == std::string_view::npos) break;
    settings.remove_prefix(comma + 1);
  }
  auto number = [](std::string_view digits, int* value) {
    // Six digits give at most 999999, so the sum below cannot overflow an int. The target is
    // written only when the whole field is digits.
    if (digits.empty() || digits.size() > 6) return false;
    int result = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
  };
  if (!fields[0].empty() && !number(fields[0], &serial.speed)) return std::nullopt;
  if (!fields[1].empty()) {
    if (fields[1].size() != 1) return std::nullopt;
    serial.parity = Capital(fields[1][0]);
    if (serial.parity != 'N' && serial.parity != 'E' && serial.parity != 'O') return std::nullopt;
  }
  // The number is stored before its range is tested; that is harmless because a refusal returns
  // nullopt and drops the partly filled settings.
  if (!fields[2].empty() &&
      (!number(fields[2], &serial.data_bits) || serial.data_bits < 5 || serial.data_bits > 8)) {
    return std::nullopt;
  }
  if (!fields[3].empty() &&
      (!number(fields[3], &serial.stop_bits) || serial.stop_bits < 1 || serial.stop_bits > 2)) {
    return std::nullopt;
  }
  return serial;
}

std::optional<platform::HostDevice> HostDeviceOf(Device device) {
  switch (device) {
    case Device::kCom1: return platform::HostDevice::kSerial1;
    case Device::kCom2: return platform::HostDevice::kSerial2;
    case Device::kLpt1: return platform::HostDevice::kPrinter1;
    case Device::kLpt2: return platform::HostDevice::kPrinter2;
    case Device::kLpt3: return platform::HostDevice::kPrinter3;
    default: return std::nullopt;
  }
}

std::string DeviceChannelPath(Device device) {
  for (const auto& [text, known] : kDevices) {
    if (known == device) return std::string(text) + ":";
  }
  // Each Device enumerator has a row in kDevices, so only a value outside the enumeration gets
  // here.
  return {};
}

}  // namespace brindlex
