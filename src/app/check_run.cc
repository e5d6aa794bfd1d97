// SPDX-License-Identifier: MIT
#include "app/check_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/board_warnings.h"
#include "app/check_hints.h"
#include "app/line_replay.h"
#include "app/program.h"
#include "app/report_preview.h"
#include "config/settings.h"
#include "log/caller_entry.h"
#include "log/caller_log.h"
#include "log/line_reader.h"
#include "log/separator_search.h"
#include "platform/platform_wrapper.h"
#include "report/report_check.h"
#include "report/report_file.h"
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
constexpr std::string_view kSettingsName = "brindlex.dat";
// The exit status of a check that found nothing wrong but warned.
constexpr int kWarningExitStatus = 1;

// The platform of the dry run: every call goes to the real one, and the
// bytes read on each handle are kept for a LineReplay, all but the last
// block fed at once and the last block held, so that the lines up to any
// point of that block can be told. The one exception is the preview's
// report channel, whose handle no platform gives: its bytes stay here.
class ReadTap final : public platform::PlatformWrapper {
 public:
  explicit ReadTap(platform::Platform& os) : PlatformWrapper(os) {}

  // Writes on this handle are kept (PreviewBytes) instead of going to the
  // platform: the report channel of a preview.
  static constexpr Handle kPreviewHandle = -2;
  const std::string& PreviewBytes() const { return preview_; }

  // The first bytes read on the handle, up to kFirstBytes of them.
  static constexpr std::size_t kFirstBytes = 64;
  std::string_view FirstBytes(Handle handle) const {
    const auto found = taps_.find(handle);
    return found == taps_.end() ? std::string_view() : std::string_view(found->second.first);
  }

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
      if (tap.first.size() < kFirstBytes) {
        tap.first.append(into.data(), std::min(read.got, kFirstBytes - tap.first.size()));
      }
    }
    return read;
  }
  Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) override {
    if (handle != kPreviewHandle) return PlatformWrapper::Write(handle, bytes, stored);
    preview_.append(bytes.data(), bytes.size());
    *stored = bytes.size();
    return Condition::kOk;
  }
  Condition Truncate(Handle handle) override {
    if (handle != kPreviewHandle) return PlatformWrapper::Truncate(handle);
    preview_.clear();
    return Condition::kOk;
  }
  Condition Close(Handle handle) override {
    return handle == kPreviewHandle ? Condition::kOk : PlatformWrapper::Close(handle);
  }

 private:
  struct Tap {
    LineReplay replay;
    std::string last_block;
    std::string first;
  };

  // A handle number is used again after a close: a new open starts afresh.
  Condition Opened(Condition condition, const platform::OpenedFile& file) {
    if (condition == Condition::kOk) {
      taps_[file.handle] =
          Tap{LineReplay(file.character_device ? LogSource::kCharacterDevice : LogSource::kFile),
              {},
              {}};
    }
    return condition;
  }

  std::map<Handle, Tap> taps_;
  std::string preview_;
};

enum class Stage { kSettings, kLogOpen, kReport, kScan, kEnd };

// What the dry run has learnt so far, for the account of a failure.
struct Progress {
  Stage stage = Stage::kSettings;
  std::string log_file;
  std::string report_file;
  ReportGuard guard = ReportGuard::kReport;

  // The name whose open failed, where a failure is an open's.
  std::string_view FailedName() const {
    switch (stage) {
      case Stage::kSettings: return kSettingsName;
      case Stage::kLogOpen: return log_file;
      case Stage::kReport: return report_file;
      default: return {};
    }
  }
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

// The line that says why the guard refused the report, with its line end
// before it; empty when it did not.
std::string GuardHint(ReportGuard guard) {
  switch (guard) {
    case ReportGuard::kReport: break;
    case ReportGuard::kConfigurationFile:
      return "\r\nHint: the report file is brindlex.dat itself, the configuration file; a run "
             "never writes over it.";
    case ReportGuard::kCallerLog:
      return "\r\nHint: it is no report but holds caller records (a line begins with \"" +
             std::string(kMarker) +
             "\"); the first two lines of brindlex.dat, the caller log and the report, may be "
             "swapped. A run never writes over it.";
    case ReportGuard::kBlockDevice:
      return "\r\nHint: it is a block device, a disk or a part of one; a run never writes over "
             "one.";
  }
  return "";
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
             ", which a run opens before it scans the caller log." + GuardHint(progress.guard);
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

// The warnings that brindlex.dat's values give.
void SettingsWarnings(const Settings& settings, BoardWarnings& warnings) {
  constexpr std::string_view kFile = "brindlex.dat";
  const std::string given = std::to_string(settings.MaxCallersGiven);
  if (settings.MaxCallersGiven <= 0) {
    warnings.Add(Warning::kNoCallersKept, kFile, 0,
                 "MaxCallers is " + given +
                     ", so no caller is kept (a comma in a title without quotation marks "
                     "is the likely cause)");
  } else if (settings.MaxCallersGiven > 20) {
    warnings.Add(Warning::kTooManyCallers, kFile, 0,
                 "MaxCallers is " + given + ", above 20, so " +
                     std::to_string(settings.MaxCallers) + " callers are kept, not " + given);
  }
  if (settings.LogFile.view().starts_with("\xEF\xBB\xBF")) {
    warnings.Add(Warning::kByteOrderMark, kFile, 1,
                 "it begins with a UTF-8 byte-order mark (EF BB BF), which becomes part of "
                 "the caller log's name");
  }
  if (HoldsUtf8Sequence(settings.Title.view())) {
    warnings.Add(Warning::kUtf8Title, kFile, 0,
                 "the title holds UTF-8, which callers see as code page 437 (" +
                     Quoted(settings.Title.view()) + ")");
  }
}

// The marker lines after the 0x1A that ended a disk file's data, the first
// one's line (0 when there is none) and their count: what the buffer holds
// after the 0x1A, then the rest of the file. A device or a pipe is never
// read further than the scan read it.
struct LinesAfterEnd {
  std::uint64_t first = 0;
  std::uint64_t markers = 0;
};
LinesAfterEnd MarkersAfterEnd(RunContext& run, const FileChannel& log, std::uint64_t lines_before) {
  LinesAfterEnd found;
  if (log.character_device || !log.end_met || log.limit >= log.count) return found;
  LineReplay after;
  const auto markers = [&after] { return after.records() + (after.awaiting_detail() ? 1 : 0); };
  // Byte by byte until the first marker line has ended, so that its number
  // is known; the rest at once.
  const auto feed = [&](std::string_view bytes) {
    while (found.first == 0 && !bytes.empty()) {
      after.Feed(bytes.substr(0, 1));
      bytes.remove_prefix(1);
      if (markers() != 0) found.first = lines_before + after.marker_line();
    }
    after.Feed(bytes);
  };
  feed(std::string_view(log.buffer.data() + log.limit + 1, log.count - log.limit - 1));
  std::string block(65536, '\0');
  for (;;) {
    const platform::ReadResult read = run.os.Read(log.handle, std::span<char>(block));
    if (read.condition != Condition::kOk || read.got == 0) break;
    feed(std::string_view(block.data(), read.got));
  }
  after.EndOfData();
  if (found.first == 0 && markers() != 0) found.first = lines_before + after.marker_line();
  found.markers = markers();
  return found;
}

// The warnings that the caller log gives once it has been scanned.
void LogWarnings(RunContext& run, const FileChannel& log, const ReadTap& tap,
                 const LineReplay& replay, std::uint64_t lines_before_end,
                 BoardWarnings& warnings) {
  if (BeginsWithRuleLine(tap.FirstBytes(log.handle))) {
    warnings.Add(Warning::kLogLooksLikeReport, log.path, 1,
                 "it begins as a report of this program does; the first two lines of "
                 "brindlex.dat, the caller log and the report, may be swapped");
  }
  if (replay.records() == 0 && replay.lines() > 0) {
    const std::string lines =
        std::to_string(replay.lines()) + (replay.lines() == 1 ? " line" : " lines");
    warnings.Add(Warning::kNoRecords, log.path, 0,
                 lines + " but no caller record (no line begins with \"" + std::string(kMarker) +
                     "\"): " +
                     (replay.lf_only() ? "its lines end in LF alone, which ends no line"
                                       : "perhaps a log in another board's layout"));
  }
  const LinesAfterEnd after = MarkersAfterEnd(run, log, lines_before_end);
  for (std::uint64_t k = 0; k < after.markers; ++k) {
    warnings.Add(Warning::kRecordsAfterEnd, log.path, after.first,
                 "a marker line after the 0x1A that ends the log's data: no run reads it");
  }
}

// The report channel of a preview: what OpenReport makes, with the bytes
// kept by the tap, from the same point of the run, so that text memory
// holds what a run's holds.
void OpenPreviewChannel(RunContext& run, const ReportCheck& report, CallSite site) {
  auto channel = std::make_unique<FileChannel>();
  channel->number = kReportChannel;
  channel->mode = ChannelMode::kOutput;
  channel->handle = ReadTap::kPreviewHandle;
  channel->path = report.dos_path;
  channel->character_device = report.kind == ReportCheck::Kind::kDevice;
  channel->os = &run.os;
  const std::size_t size = channel->character_device ? kDeviceBufferSize : kDiskBufferSize;
  run.memory.AcquireBuffer(size, site);
  channel->buffer.resize(size);
  channel->cut_pending = !channel->character_device;
  run.channels.Insert(std::move(channel));
}

// The run's steps up to the end of the scan, with the report only checked,
// then the findings and the warnings; for a preview the report, written by
// the run's own code into the tap.
void CheckSteps(RunContext& run, ConsoleOutput& console, ReadTap& tap, Progress& progress,
                CheckMode mode, BoardWarnings& warnings) {
  Settings settings;
  ReportCheck report;
  const FirstStepHooks hooks{
      [&](const Settings& read) {
        progress.log_file = read.LogFile.view();
        progress.report_file = read.ReportFile.view();
        progress.stage = Stage::kLogOpen;
        SettingsWarnings(read, warnings);
        EncodingWarnings(run.os, kSettingsName, ReadFile::kSettings, kSettingsName, warnings);
      },
      [&](RunContext& in, std::string_view report_file, CallSite site, const ReportChecks& guard) {
        progress.stage = Stage::kReport;
        EncodingWarnings(in.os, progress.log_file, ReadFile::kCallerLog,
                         in.channels.Find(kInputChannel)->path, warnings);
        report = CheckReport(in, report_file, site, guard.before_open);
        ReportWarnings(in.os, report, warnings);
        if (mode == CheckMode::kPreview) OpenPreviewChannel(in, report, site);
      },
      [&](ReportGuard found) { progress.guard = found; }};
  FileChannel& log = FirstSteps(run, console, settings, hooks);
  progress.stage = Stage::kScan;
  RecentCallers callers;
  callers.Capacity = settings.MaxCallers;
  ScanCallerLog(run, log, callers, [&](std::string_view name, std::string_view time) {
    const bool odd_time = !ReadsAsTime(time);
    const bool utf8 = HoldsUtf8Sequence(name) || HoldsUtf8Sequence(time);
    if (!odd_time && !utf8) return;
    // The place of the first one of a kind: the detail line just read.
    std::uint64_t line = 0;
    if ((odd_time && !warnings.Has(Warning::kTimePart)) ||
        (utf8 && !warnings.Has(Warning::kUtf8Entry))) {
      line = tap.ReplayUpTo(log.handle, UnreadFetchedBytes(log)).lines();
    }
    if (odd_time) {
      warnings.Add(Warning::kTimePart, log.path, line,
                   "the time part " + Quoted(time) +
                       " does not read as \"at HH:MM on MM/DD/YY\" (the detail line does not end "
                       "in the " +
                       std::to_string(kDetailTailLength) + " bytes a run drops)");
    }
    if (utf8) {
      warnings.Add(Warning::kUtf8Entry, log.path, line,
                   "the entry holds UTF-8, which callers see as code page 437 (" +
                       Quoted(std::string(name) + "- " + std::string(time)) + ")");
    }
  });

  LineReplay replay = tap.ReplayUpTo(log.handle, UnreadFetchedBytes(log));
  const std::uint64_t lines_before_end = replay.lines();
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
  LogWarnings(run, log, tap, replay, lines_before_end, warnings);
  for (const std::string& line : warnings.Lines()) ShowFinding(console, "", line);
  for (const std::string_view name : {settings.LogFile.view(), settings.ReportFile.view()}) {
    for (const std::string& line : NameHints(run.os, name)) ShowFinding(console, "", line);
  }
  if (mode == CheckMode::kPreview) {
    WriteReport(run, *run.channels.Find(kReportChannel), settings.Title.view(), callers);
  }
  progress.stage = Stage::kEnd;
  CloseAllChannels(run);
  // Redirected, the report's own bytes: RunPreview's output makes them UTF-8.
  if (mode == CheckMode::kPreview) {
    const bool terminal = run.os.IsTerminal(platform::StandardStream::kOutput);
    run.os.WriteStandardOutput(
        terminal
            ? PreviewText(tap.PreviewBytes(), run.os.Conventions().line_end, run.os.LocaleIsCp437())
            : tap.PreviewBytes());
  }
}

}  // namespace

int RunCheck(platform::Platform& host, CheckMode mode) {
  ReadTap os(host);
  Progress progress;
  BoardWarnings warnings;
  return RunFramed(
      os,
      [&](RunContext& run, ConsoleOutput& console) {
        CheckSteps(run, console, os, progress, mode, warnings);
        const int status = NormalEnd(run);
        return status == kNormalExitStatus && !warnings.empty() ? kWarningExitStatus : status;
      },
      [&](RunContext& run, const StartState& start, const RunTimeError& error) {
        const std::string where = WhereItFailed(run, os, progress, error);
        if (progress.stage == Stage::kSettings) {
          EncodingWarnings(os, kSettingsName, ReadFile::kSettings, kSettingsName, warnings);
        }
        StartState never_waiting = start;
        never_waiting.stdin_redirected = true;
        const int status = ErrorEnd(run, never_waiting, error);
        os.WriteStandardOutput(where + "\r\n");
        for (const std::string& line : NameHints(os, progress.FailedName(), error.code())) {
          os.WriteStandardOutput(line + "\r\n");
        }
        // What was found before the failure may explain it (a byte-order
        // mark in the log's name).
        for (const std::string& line : warnings.Lines()) os.WriteStandardOutput(line + "\r\n");
        return status;
      });
}

}  // namespace brindlex
