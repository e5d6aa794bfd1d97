// SPDX-License-Identifier: MIT
// The whole run on a fake board, with fuzzed configuration and log bytes: the
// input up to its first 0xFF 0xFF pair is "brindlex.dat", the rest the
// caller log. The board also holds an old report.
//
// Whatever the bytes: the exit status is 0 or 255; every handle is closed;
// the caller log is never changed, and no file but the report is ever
// written or created. After a run that ends with 0, the report holds exactly
// the bytes the report rules give for the configuration and the log, as a
// model of the log rules reads them; a log that the model finds malformed
// never gives 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "config/settings.h"
#include "fuzz_check.h"
#include "log/line_rules.h"
#include "model/caller_log_model.h"
#include "runtime/file_name.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::Condition;
using platform::FakePlatform;

const std::string kOldReport(700, 'o');
const std::string kRule = std::string(60, '\xC4') + "\r\n";

void MakeBoard(FakePlatform& os, std::string_view config, std::string_view log) {
  os.AddFile("/bbs/brindlex.dat", std::string(config));
  os.AddFile("/bbs/callers.log", std::string(log));
  os.AddFile("/bbs/report.txt", kOldReport);
  os.AddDirectory("/bbs/reports");
  os.AddDevice(platform::HostDevice::kNull);
}

// Every file of the board, by host path, walked through the platform.
void ListFiles(FakePlatform& os, const std::string& dir,
               std::map<std::string, std::string>* files) {
  std::vector<std::string> names;
  if (!os.ListDirectory(dir, &names)) {
    if (std::optional<std::string> content = os.FileContent(dir)) (*files)[dir] = *content;
    return;
  }
  for (const std::string& name : names) {
    if (dir == "/" && name == "dev") continue;
    ListFiles(os, dir == "/" ? "/" + name : dir + "/" + name, files);
  }
}

bool IsDeviceName(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string head(name.substr(0, 4));
  for (char& c : head) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* device :
       {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (head == device) return true;
  }
  return false;
}

// A host path as the fake board files it: doubled and trailing '/' go. (The
// fake so accepts "/bbs/x/" for the file "/bbs/x", which a real system
// refuses; the report may then land there.)
std::string BoardPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The host file a name opens on the board before the run, as an existing file
// (or, with for_create, the one created when it is missing); nullopt for a
// device or a name that does not resolve.
std::optional<std::string> HostFileOf(FakePlatform& os, std::string_view name, bool for_create) {
  if (name.empty() || IsDeviceName(name)) return std::nullopt;
  try {
    const ResolvedName resolved = ResolveFileName(os, name);
    if (ReservedDevice(resolved)) return std::nullopt;
    const std::string open_path = HostPathForOpen(
        os, resolved, for_create ? RefusedCall::kOpenForWriting : RefusedCall::kOpenForReading);
    if (!for_create || os.Exists(open_path)) return BoardPath(open_path);
    return BoardPath(HostPathForCreate(os, resolved));
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

std::string IntegerText(int n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

std::string ExpectedReport(std::string_view title, const std::vector<std::string>& kept) {
  // The centring indent: (43 - L) / 2 spaces, the fraction dropped, and none
  // from L = 42 on.
  const std::size_t indent = title.size() <= 43 ? (43 - title.size()) / 2 : 0;
  std::string report = kRule;
  report += std::string(indent, ' ');
  report +=
      std::string(title) + " - last" + IntegerText(static_cast<int>(kept.size())) + "callers\r\n";
  report += kRule;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    report += std::string(14, ' ') + *it + "\r\n";
  }
  report += kRule;
  return report;
}

// What the board allows the run to do, worked out on a twin of the board.
struct Expectation {
  bool settings_load = false;
  std::optional<std::string> log_file;     // the caller log's host file
  std::set<std::string> report_files;      // the host files the report may be
  std::optional<std::string> report_file;  // the one it is, when it is a file
  std::optional<std::string> report;       // its bytes after a run that ends with 0
  bool log_malformed = false;
};

Expectation Expect(std::string_view config, std::string_view log) {
  Expectation expect;
  FakePlatform twin;
  MakeBoard(twin, config, log);
  RunContext run(twin);
  std::optional<Settings> settings;
  try {
    settings.emplace(LoadSettings(run));
  } catch (const RunTimeError&) {
    return expect;
  }
  expect.settings_load = true;
  expect.log_file = HostFileOf(twin, settings->LogFile.view(), false);
  for (const bool for_create : {false, true}) {
    if (auto file = HostFileOf(twin, settings->ReportFile.view(), for_create)) {
      expect.report_files.insert(*file);
    }
  }
  expect.report_file = HostFileOf(twin, settings->ReportFile.view(), true);
  if (!expect.log_file) return expect;
  const std::optional<std::string> log_bytes = twin.FileContent(*expect.log_file);
  if (!log_bytes) return expect;
  const model::ModelScan scan =
      model::ModelScanOf(*log_bytes, LogSource::kFile, settings->MaxCallers);
  if (scan.error) {
    expect.log_malformed = true;
  } else {
    expect.report = ExpectedReport(settings->Title.view(), scan.kept);
  }
  return expect;
}

void FuzzRun(std::string_view config, std::string_view log) {
  const Expectation expect = Expect(config, log);

  FakePlatform os;
  MakeBoard(os, config, log);
  std::map<std::string, std::string> before;
  ListFiles(os, "/", &before);

  const int status = RunProgram(os);
  FUZZ_CHECK(status == 0 || status == 255);
  FUZZ_CHECK(os.OpenHandleCount() == 0);
  FUZZ_CHECK(os.StandardOutput().compare(0, sizeof kBanner - 1, kBanner) == 0);
  if (!expect.settings_load || expect.log_malformed) FUZZ_CHECK(status == 255);

  std::map<std::string, std::string> after;
  ListFiles(os, "/", &after);
  for (const auto& [path, content] : after) {
    if (expect.report_files.count(path) != 0) continue;
    const auto old = before.find(path);
    if (old == before.end() || old->second != content) {
      std::fprintf(stderr, "changed: %s\n", path.c_str());
      for (const std::string& allowed : expect.report_files) {
        std::fprintf(stderr, "the report may be: %s\n", allowed.c_str());
      }
    }
    FUZZ_CHECK(old != before.end() && old->second == content);
  }
  for (const auto& [path, content] : before) {
    FUZZ_CHECK(after.count(path) != 0);
  }
  if (expect.log_file && before.count(*expect.log_file) != 0) {
    FUZZ_CHECK(after[*expect.log_file] == before[*expect.log_file]);
  }

  if (status == 0 && expect.report_file) {
    // Read from the board itself: the listing leaves out /dev, where a
    // report may be written too.
    const std::string report = os.FileContent(*expect.report_file).value_or("");
    FUZZ_CHECK(report.size() >= 3 * kRule.size());
    FUZZ_CHECK(report.compare(0, kRule.size(), kRule) == 0);
    FUZZ_CHECK(report.compare(report.size() - kRule.size(), kRule.size(), kRule) == 0);
    if (expect.report) FUZZ_CHECK(report == *expect.report);
  }
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = brindlex::fuzz::AsBytes(data, size);
  const std::size_t split = input.find("\xFF\xFF");
  if (split == std::string_view::npos) {
    brindlex::FuzzRun(input, {});
  } else {
    brindlex::FuzzRun(input.substr(0, split), input.substr(split + 2));
  }
  return 0;
}
