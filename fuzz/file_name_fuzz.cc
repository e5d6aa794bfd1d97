// SPDX-License-Identifier: MIT
// The bytes as a file name: ResolveFileName, the host paths derived from it,
// and OpenForInput, on a fake board whose current directory is /bbs.
//
// A resolved name is a DOS path of at most 129 bytes on drive C:, in
// capitals, whose components keep the 8.3 rules, and which resolves to
// itself again; the rules' account of it agrees. OpenForInput raises only the errors of the open
// rules and leaves nothing behind when it fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "runtime/channels.h"
#include "runtime/file_name.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

void MakeBoard(platform::FakePlatform& os) {
  os.AddFile("/bbs/brindlex.dat", "callers.log\r\nreport.txt\r\nTitle\r\n10\r\n");
  os.AddFile("/bbs/callers.log", "CALLER #1\r\n");
  os.AddFile("/bbs/CALLERLO.GS", "");
  os.AddFile("/bbs/Logs/Today.Log", "x");
  os.AddFile("/bbs/logs/today.log", "y");
  os.AddFile("/LOGS/X.Y", "");
  os.AddDirectory("/bbs/sub/deep");
  os.AddDevice(platform::HostDevice::kNull);
  os.AddDevice(platform::HostDevice::kSerial1, "abc");
  os.SetStandardInput("k");
}

bool IsForbidden(unsigned char byte) {
  return byte < 0x20 ||
         std::string_view("\"+,:;<=>[]|").find(static_cast<char>(byte)) != std::string_view::npos;
}

// The components of the path after "C:", split at both separators.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 2;
  for (std::size_t i = 2; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

void CheckDosPath(const ResolvedName& resolved) {
  const std::string& path = resolved.dos_path;
  FUZZ_CHECK(path.size() >= 3 && path.size() <= 129);
  FUZZ_CHECK(path.compare(0, 2, "C:") == 0);
  FUZZ_CHECK(path[2] == '\\' || path[2] == '/');
  for (std::size_t i = 2; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    FUZZ_CHECK(byte < 'a' || byte > 'z');
    FUZZ_CHECK(!IsForbidden(byte));
  }
  // The current directory's own component (BBS) is 8.3 too.
  for (const std::string_view part : Components(path)) {
    FUZZ_CHECK(part != "." && part != "..");
    const std::size_t point = part.find('.');
    if (point == std::string_view::npos) {
      FUZZ_CHECK(part.size() <= 8);
    } else {
      FUZZ_CHECK(point >= 1 && point <= 8);
      FUZZ_CHECK(part.find('.', point + 1) == std::string_view::npos);
      FUZZ_CHECK(part.size() - point - 1 <= 3);
    }
  }
  // The DOS spelling is the written one in capitals.
  for (const ResolvedName::Component& component : resolved.components) {
    if (component.host) continue;
    std::string capitals = component.written;
    for (char& c : capitals) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    FUZZ_CHECK(component.dos == capitals);
  }
}

bool IsOpenForInputError(ErrorCode code) {
  switch (code) {
    case ErrorCode::kBadFileNameOrNumber:
    case ErrorCode::kBadFileMode:
    case ErrorCode::kFileAlreadyOpen:
    case ErrorCode::kDeviceIoError:
    case ErrorCode::kBadFileName:
    case ErrorCode::kTooManyFiles:
    case ErrorCode::kDeviceUnavailable:
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kPathFileAccessError:
    case ErrorCode::kPathNotFound:
    case ErrorCode::kFileNotFound:
    case ErrorCode::kOutOfMemory: return true;
    default: return false;
  }
}

void FuzzResolve(std::string_view name) {
  platform::FakePlatform os;
  MakeBoard(os);
  // The account names a broken rule exactly where ResolveFileName raises 64.
  const std::optional<NameAccount> account = AccountOfName(os, name);
  bool resolved_whole = false;
  try {
    const ResolvedName resolved = ResolveFileName(os, name);
    resolved_whole = true;
    FUZZ_CHECK(account && account->broken == NameRule::kNone &&
               account->resolved.dos_path == resolved.dos_path);
    CheckDosPath(resolved);
    const std::string open_path = HostPathForOpen(os, resolved, RefusedCall::kOpenForReading);
    const std::string create_path = HostPathForCreate(os, resolved);
    FUZZ_CHECK(!open_path.empty() && open_path[0] == '/');
    FUZZ_CHECK(!create_path.empty() && create_path[0] == '/');
    if (ReservedDevice(resolved)) {
      const std::string_view file = resolved.components.back().dos;
      std::string_view base = file.substr(0, file.find('.'));
      base = base.substr(0, base.find_last_not_of(' ') + 1);
      FUZZ_CHECK(base.size() == 3 || base.size() == 4);
    }
    const ResolvedName again = ResolveFileName(os, resolved.dos_path);
    FUZZ_CHECK(again.dos_path == resolved.dos_path);
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.code() == ErrorCode::kBadFileName ||
               error.code() == ErrorCode::kDeviceUnavailable);
    if (!resolved_whole) {
      FUZZ_CHECK(account
                     ? account->broken != NameRule::kNone && error.code() == ErrorCode::kBadFileName
                     : error.code() == ErrorCode::kDeviceUnavailable);
    }
  }
  FUZZ_CHECK(os.OpenHandleCount() == 0);
}

void FuzzOpen(std::string_view name) {
  platform::FakePlatform os;
  MakeBoard(os);
  RunContext run(os);
  try {
    FileChannel& channel = OpenForInput(run, name, 1);
    FUZZ_CHECK(channel.number == 1 && channel.mode == ChannelMode::kInput);
    FUZZ_CHECK(run.memory.InUse() == channel.buffer.size());
    FUZZ_CHECK(os.OpenHandleCount() == 1);
    CloseChannel(run, 1);
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(IsOpenForInputError(error.code()));
    FUZZ_CHECK(run.channels.OpenNumbers().empty());
  }
  FUZZ_CHECK(run.channels.OpenNumbers().empty());
  FUZZ_CHECK(run.memory.InUse() == 0);
  FUZZ_CHECK(os.OpenHandleCount() == 0);
  FUZZ_CHECK(os.RawHandleCount() == 0);
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // an empty name is outside ResolveFileName's contract
  const std::string_view name = brindlex::fuzz::AsBytes(data, size);
  brindlex::FuzzResolve(name);
  brindlex::FuzzOpen(name);
  return 0;
}
