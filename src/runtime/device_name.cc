#include "runtime/device_name.h"

#include <array>
#include <utility>

namespace brindlex {
namespace {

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

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<DeviceName> ParseDeviceName(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  std::string head;
  for (std::size_t i = 0; i < 4; ++i) head.push_back(Upper(name[i]));
  for (const auto& [text, device] : kDevices) {
    if (head == text) return DeviceName{device, std::string(name.substr(5))};
  }
  return std::nullopt;
}

std::optional<std::string> DeviceHostPath(Device device) {
  switch (device) {
    case Device::kCom1: return "/dev/ttyS0";
    case Device::kCom2: return "/dev/ttyS1";
    case Device::kLpt1: return "/dev/lp0";
    case Device::kLpt2: return "/dev/lp1";
    case Device::kLpt3: return "/dev/lp2";
    default: return std::nullopt;
  }
}

std::string DeviceChannelPath(Device device) {
  for (const auto& [text, known] : kDevices) {
    if (known == device) return std::string(text) + ":";
  }
  return {};
}

}  // namespace brindlex
