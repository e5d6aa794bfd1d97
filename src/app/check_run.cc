#include "app/check_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/line_replay.h"
#include "app/program.h"
#include "config/settings.h"
#include "log/caller_entry.h"
#include "log/caller_log.h"
#include "log/separator_search.h"
#include "platform/platform_wrapper.h"
#include "report/report_check.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "runtime/program_end.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {
namespace {

using platform::Condition;
using platform::Handle;

constexpr int kInputChannel = 1;

// The platform of the dry run: every call goes to the real one, and the
// bytes read on each handle are kept for a LineReplay, all but the last
// block fed at once and the last block held, so that the lines up to any
// point of that block can be told.
class ReadTap final : public platform::PlatformWrapper {
 public:
  explicit ReadTap(platform::Platform& os) : PlatformWrapper(os) {}

  // The lines of what was read on the handle, up to `unread` bytes before
  // the end of what was fetched.
  LineReplay ReplayUpTo(Handle handle, std::size_t unread) const {
    const auto found = taps_.find(handle);
    if (found == taps_.end()) return {};
    LineReplay replay = found->second.replay;
    const std::string& last = found->second.last_block;
    replay.Feed(std::string_view(last).substr(0, last.size() - std::min(unread, last.size())));
    return replay;
  }

  Condition OpenForReading(const std::string& host_path, platform::OpenedFile* file) override {
    return Opened(PlatformWrapper::OpenForReading(host_path, file), *file);
  }
  Condition OpenForWriting(const std::string& host_path, platform::OpenedFile* file) override {
    return Opened(PlatformWrapper::OpenForWriting(host_path, file), *file);
  }
  Condition OpenStandardStream(platform::StandardStream stream,
                               platform::OpenedFile* file) override {
    return Opened(PlatformWrapper::OpenStandardStream(stream, file), *file);
  }
  platform::ReadResult Read(Handle handle, std::span<char> into) override {
    const platform::ReadResult read = PlatformWrapper::Read(handle, into);
    if (read.condition == Condition::kOk) {
      Tap& tap = taps_[handle];
      tap.replay.Feed(tap.last_block);
      tap.last_block.assign(into.data(), read.got);
    }
    return read;
  }

 private:
  struct Tap {
    LineReplay replay;
    std::string last_block;
  };

  // A handle number is used again after a close: a new open starts afresh.
  Condition Opened(Condition condition, const platform::OpenedFile& file) {
    if (condition == Condition::kOk) {
      taps_[file.handle] = Tap{
          LineReplay(file.character_device ? LogSource::kCharacterDevice : LogSource::kFile), {}};
    }
    return condition;
  }

  std::map<Handle, Tap> taps_;
};

enum class Stage { kSettings, kLogOpen, kReport, kScan, kEnd };

// What the dry run has learnt so far, for the account of a failure.
struct Progress {
  Stage stage = Stage::kSettings;
  std::string log_file;
  std::string report_file;
};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The lines read so far on channel 1, up to where its reader stopped.
std::optional<LineReplay> InputReplay(RunContext& run, const ReadTap& tap, std::string* path) {
  const FileChannel* channel = run.channels.Find(kInputChannel);
  if (channel == nullptr) return std::nullopt;
  *path = channel->path;
  return tap.ReplayUpTo(channel->handle, UnreadFetchedBytes(*channel));
}

// What is wrong with the record whose detail line was the last line read.
std::string DetailFault(const LineReplay& replay) {
  const std::string record =
      "the detail line of the record that begins in line " + std::to_string(replay.marker_line());
  const std::string tail = std::to_string(kDetailTailLength) + " bytes";
  const std::uint64_t length = replay.last_line_length();
  if (length < kDetailTailLength) {
    return record + " is " + std::to_string(length) + " bytes long, shorter than " + tail;
  }
  const std::string_view line = replay.last_line();
  const std::string_view kept = line.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                   line.size(), length - kDetailTailLength)));
  if (kept.find(kSeparator) == std::string_view::npos) {
    return record + " has no \"" + std::string(kSeparator) + "\" before its last " + tail;
  }
  return record + " does not fit";
}

// The line after the error report: the file, the line and, for the caller
// log, what is wrong with the record.
std::string WhereItFailed(RunContext& run, const ReadTap& tap, const Progress& progress,
                          const RunTimeError& error) {
  std::string path;
  std::optional<LineReplay> replay;
  switch (progress.stage) {
    case Stage::kSettings:
      replay = InputReplay(run, tap, &path);
      if (!replay) return "At the open of brindlex.dat.";
      break;
    case Stage::kLogOpen: return "At the open of the caller log " + Quoted(progress.log_file) + ".";
    case Stage::kReport:
      return "In the report file " + Quoted(progress.report_file) +
             ", which a run opens before it scans the caller log.";
    case Stage::kScan:
      replay = InputReplay(run, tap, &path);
      if (!replay) return "In the caller log " + Quoted(progress.log_file) + ".";
      break;
    case Stage::kEnd: return "While the files were closed.";
  }

  std::uint64_t line = 0;
  std::string what;
  switch (error.code()) {
    case ErrorCode::kOutOfStringSpace:
      line = replay->lines() + 1;
      what = replay->in_line() || !replay->last_was_detail()
                 ? "the line is too long to be held in text memory"
                 : "this line is too long to be held, or the entry of line " +
                       std::to_string(replay->lines()) + " does not fit";
      break;
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kPathFileAccessError:
    case ErrorCode::kDeviceIoError:
      line = replay->lines() + 1;
      what = "a read of the file failed";
      break;
    default:
      replay->EndOfData();
      line = replay->line_of_last_byte();
      if (progress.stage == Stage::kSettings) {
        if (error.code() == ErrorCode::kInputPastEndOfFile) {
          what = "the data end before all four fields are read";
        }
      } else if (error.code() == ErrorCode::kInputPastEndOfFile && replay->awaiting_detail()) {
        what = "a marker line is the last line, without its detail line";
      } else if (error.code() == ErrorCode::kIllegalFunctionCall && replay->last_was_detail()) {
        what = DetailFault(*replay);
      }
      break;
  }
  std::string text = "In " + path + ", line " + std::to_string(line);
  if (!what.empty()) text += ": " + what;
  text += ".";
  if (replay->lf_only()) text += " Its lines end in LF alone, which ends no line.";
  return text;
}

// One text, so that a long finding stays on its label's line.
void ShowFinding(ConsoleOutput& console, std::string_view label, std::string_view text) {
  console.ConsoleWrite(std::string(label) + std::string(text));
  console.ConsoleEndLine();
}

// The run's steps up to the end of the scan, with the report only checked,
// then the findings.
void CheckSteps(RunContext& run, ConsoleOutput& console, const ReadTap& tap, Progress& progress) {
  Settings settings;
  ReportCheck report;
  const FirstStepHooks hooks{[&](const Settings& read) {
                               progress.log_file = read.LogFile.view();
                               progress.report_file = read.ReportFile.view();
                               progress.stage = Stage::kLogOpen;
                             },
                             [&](RunContext& in, std::string_view report_file, CallSite site) {
                               progress.stage = Stage::kReport;
                               report = CheckReport(in, report_file, site);
                             }};
  FileChannel& log = FirstSteps(run, console, settings, hooks);
  progress.stage = Stage::kScan;
  RecentCallers callers;
  callers.Capacity = settings.MaxCallers;
  ScanCallerLog(run, log, callers);

  LineReplay replay = tap.ReplayUpTo(log.handle, UnreadFetchedBytes(log));
  replay.EndOfData();
  const auto count = [](std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };

  ShowFinding(console, "LogFile:    ", Quoted(settings.LogFile.view()));
  ShowFinding(console, "ReportFile: ", Quoted(settings.ReportFile.view()));
  ShowFinding(console, "Title:      ", Quoted(settings.Title.view()));
  ShowFinding(console, "MaxCallers: ", std::to_string(settings.MaxCallers));
  ShowFinding(console, "Caller log: ",
              log.path + ", " + count(replay.records(), "record", "records") + " in " +
                  count(replay.lines(), "line", "lines"));
  if (replay.lf_only()) {
    ShowFinding(console, "            ", "its lines end in LF alone, which ends no line");
  }
  std::string written;
  switch (report.kind) {
    case ReportCheck::Kind::kExistingFile: written = ", the existing file "; break;
    case ReportCheck::Kind::kNewFile: written = ", a new file "; break;
    case ReportCheck::Kind::kDevice:
      written = report.host_path.empty() ? "" : ", the device ";
      break;
  }
  ShowFinding(console, "Report:     ", report.dos_path + written + report.host_path);
  // For scripts: the report file's path, alone to the end of the line, where
  // the shell can read it back whole.
  if (report.kind != ReportCheck::Kind::kDevice) {
    const std::optional<std::string> shell = run.os.ShellPath(report.host_path);
    if (shell && !shell->empty() && shell->find_first_of("\r\n") == std::string::npos) {
      ShowFinding(console, "Report path: ", *shell);
    }
  }
  ShowFinding(console,
              "Kept:       ", count(static_cast<std::uint64_t>(callers.Count), "entry", "entries"));
  ShowFinding(console, "Newest:     ",
              callers.Count > 0 ? callers.Slot(callers.Count).view() : "(none kept)");
  progress.stage = Stage::kEnd;
  CloseAllChannels(run);
}

}  // namespace

int RunCheck(platform::Platform& host) {
  ReadTap os(host);
  Progress progress;
  return RunFramed(
      os,
      [&](RunContext& run, ConsoleOutput& console) {
        CheckSteps(run, console, os, progress);
        return NormalEnd(run);
      },
      [&](RunContext& run, const StartState& start, const RunTimeError& error) {
        const std::string where = WhereItFailed(run, os, progress, error);
        StartState never_waiting = start;
        never_waiting.stdin_redirected = true;
        const int status = ErrorEnd(run, never_waiting, error);
        os.WriteStandardOutput(where + "\r\n");
        return status;
      });
}

}  // namespace brindlex
