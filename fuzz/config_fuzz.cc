// SPDX-License-Identifier: MIT
// The configuration file's bytes through LoadSettings, and ParseNumber on the
// bytes themselves.
//
// An error raised is a valid outcome. Whatever happens, reading the
// configuration writes nothing, and text memory holds exactly the three texts
// of Settings and the buffers of the channels still open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/parse_number.h"
#include "config/settings.h"
#include "fuzz_check.h"
#include "runtime/channels.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

bool WritesAnything(const platform::CallRecorder& calls) {
  using platform::Call;
  for (const Call call :
       {Call::kOpenForWriting, Call::kCreateFile, Call::kWrite, Call::kTruncate}) {
    if (calls.Count(call) != 0) return true;
  }
  return false;
}

void FuzzLoadSettings(std::string_view bytes) {
  platform::FakePlatform os;
  os.AddFile("/bbs/brindlex.dat", std::string(bytes));
  platform::CallRecorder calls(os);
  RunContext run(calls);
  try {
    const Settings settings = LoadSettings(run);
    FUZZ_CHECK(settings.MaxCallers <= 20);
    FUZZ_CHECK(run.channels.OpenNumbers().empty());
    FUZZ_CHECK(run.memory.InUse() ==
               settings.LogFile.size() + settings.ReportFile.size() + settings.Title.size());
  } catch (const RunTimeError&) {
    // A failed read leaves channel 1 open until the end of the run; nothing
    // else may still hold text memory.
    FUZZ_CHECK(run.memory.InUse() == fuzz::ChannelBufferBytes(run));
  }
  for (const int number : run.channels.OpenNumbers()) ReleaseChannel(run, number);
  FUZZ_CHECK(run.memory.InUse() == 0);
  FUZZ_CHECK(os.OpenHandleCount() == 0);
  FUZZ_CHECK(!WritesAnything(calls));
  FUZZ_CHECK(os.FileContent("/bbs/brindlex.dat") == std::string(bytes));
}

// A plain decimal integer of up to five digits has an obvious value.
std::optional<int> PlainInteger(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

void FuzzParseNumber(std::string_view bytes) {
  const std::optional<int> plain = PlainInteger(bytes);
  try {
    const std::int16_t value = ParseNumber(bytes);
    if (plain) FUZZ_CHECK(*plain <= 32767 && value == *plain);
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.code() == ErrorCode::kOverflow || error.code() == ErrorCode::kTypeMismatch);
    if (plain) FUZZ_CHECK(*plain > 32767 && error.code() == ErrorCode::kOverflow);
  }
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = brindlex::fuzz::AsBytes(data, size);
  brindlex::FuzzLoadSettings(bytes);
  brindlex::FuzzParseNumber(bytes);
  return 0;
}
