// SPDX-License-Identifier: MIT
#include "runtime/device_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/channels.h"
#include "support/error_of.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using testing::ErrorOf;

TEST(DeviceNameTest, NamesWithAColon) {
  struct Case {
    const char* name;
    std::optional<Device> device;
  };
  // The nullopt rows break different parts of the rule: "LPT1" has no fifth byte, "COM3:" is not a
  // listed name, "LPT1.TXT" has a point where the colon belongs, and "C:LPT1:" begins with the
  // wrong four bytes.
  const std::vector<Case> cases = {
      {"KYBD:", Device::kKybd},   {"scrn:", Device::kScrn},     {"Cons:", Device::kCons},
      {"COM1:", Device::kCom1},   {"com2:2400", Device::kCom2}, {"LPT3:", Device::kLpt3},
      {"pipe:", Device::kPipe},   {"LPT1", std::nullopt},       {"COM3:", std::nullopt},
      {"LPT1.TXT", std::nullopt}, {"C:LPT1:", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseDeviceName(c.name);
    // Compares only the device; the settings after the colon, as in "com2:2400", are not checked
    // here.
    EXPECT_EQ(parsed ? std::optional<Device>(parsed->device) : std::nullopt, c.device) << c.name;
  }
}

TEST(DeviceNameTest, SerialSettings) {
  struct Case {
    const char* settings;
    bool valid;
    platform::SerialSettings expected;
  };
  // A zero field means the value was left out: "2400" fills only the speed, and ",e" only the
  // parity, stored as a capital.
  const std::vector<Case> cases = {
      {"", true, {}},
      {"9600,N,8,1", true, {9600, 'N', 8, 1}},
      {"2400", true, {2400, 0, 0, 0}},
      {",e", true, {0, 'E', 0, 0}},
      {"1200,O,7,2", true, {1200, 'O', 7, 2}},
      {"9600,X,8,1", false, {}},
      {"9600,N,9,1", false, {}},
      {"9600,N,8,3", false, {}},
      {"fast", false, {}},
      {"9600,N,8,1,5", false, {}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseSerialSettings(c.settings);
    // A mismatch must end the test here, because the lines below dereference parsed.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.settings;
    if (!parsed) continue;
    EXPECT_EQ(parsed->speed, c.expected.speed) << c.settings;
    EXPECT_EQ(parsed->parity, c.expected.parity) << c.settings;
    EXPECT_EQ(parsed->data_bits, c.expected.data_bits) << c.settings;
    EXPECT_EQ(parsed->stop_bits, c.expected.stop_bits) << c.settings;
  }
}

TEST(DeviceNameTest, SerialPortsGetTheirSettings) {
  platform::FakePlatform os;
  platform::FaultInjector faults(os);
  os.AddDevice(platform::HostDevice::kSerial1, "x");
  // The run calls the platform through the injector, so a planned failure can reach it, while the
  // test reads the resulting state from the fake itself.
  RunContext run(faults);
  OpenForInput(run, "COM1:9600,N,8,1", 1);
  const std::optional<platform::SerialSettings> line =
      os.LineSettings(platform::HostDevice::kSerial1);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->speed, 9600);
  EXPECT_EQ(line->parity, 'N');
  EXPECT_EQ(line->data_bits, 8);
  EXPECT_EQ(line->stop_bits, 1);
  // Frees number 1 for the opens below and gives back its handle, which the final count of zero
  // depends on.
  CloseChannel(run, 1);

  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "COM1:9600,Q", 1); }), 64);
  // The port refuses the settings.
  faults.FailNext(platform::Call::kConfigureSerialLine, platform::Condition::kIoError);
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "com1:300", 1); }), 57);
  // A refused open must leave no trace: no record under number 1 and no handle still open.
  EXPECT_EQ(run.channels.Find(1), nullptr);
  EXPECT_EQ(os.OpenHandleCount(), 0);
}

}  // namespace
}  // namespace brindlex
