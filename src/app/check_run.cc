// SPDX-License-Identifier: MIT
#include "app/check_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/board_warnings.h"
#include "app/check_hints.h"
#include "app/line_replay.h"
#include "app/program.h"
#include "app/report_preview.h"
#include "config/settings.h"
#include "log/caller_entry.h"
#include "log/caller_log.h"
#include "log/separator_search.h"
#include "report/report_check.h"
#include "report/report_file.h"
#include "runtime/byte_source.h"
#include "runtime/call_site.h"
#include "runtime/channels.h"
#include "runtime/program_end.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {
namespace {

constexpr int kInputChannel = 1;
constexpr std::string_view kSettingsName = "brindlex.dat";
// The exit status of a check that found nothing wrong but warned.
constexpr int kWarningExitStatus = 1;

// The error locations of the dry run's own steps that may raise (the close
// of its channels, its normal end and its error end): the sites those calls
// first had in this file, kept wherever they stand now, so that moving the
// code moves no error location.
constexpr CallSite kCloseSite{"src/app/check_run.cc", 454};
constexpr CallSite kNormalEndSite{"src/app/check_run.cc", 473};
constexpr CallSite kErrorEndSite{"src/app/check_run.cc", 480};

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

// What the steps of one dry run share.
struct DryRun {
  CheckMode mode = CheckMode::kCheck;
  LineWatch lines;
  Progress progress;
  BoardWarnings warnings;
  Settings settings;
  ReportCheck report;
  RecentCallers callers;
  std::string preview;  // the report's bytes, written by a preview
};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The lines read so far on channel 1, up to where its reader stopped.
std::optional<LineReplay> InputReplay(RunContext& run, const LineWatch& lines, std::string* path) {
  const FileChannel* channel = run.channels.Find(kInputChannel);
  if (channel == nullptr) return std::nullopt;
  *path = channel->path;
  return lines.LinesSoFar(*channel);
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

// The line of a file in which an error was raised, and what is wrong there
// (empty when nothing more is known).
struct LineFault {
  std::uint64_t line = 0;
  std::string what;
};

// What is wrong where the data ended, for the errors that the end raises.
std::string FaultAtDataEnd(Stage stage, ErrorCode code, const LineReplay& replay) {
  if (stage == Stage::kSettings) {
    return code == ErrorCode::kInputPastEndOfFile ? "the data end before all four fields are read"
                                                  : "";
  }
  if (code == ErrorCode::kInputPastEndOfFile && replay.awaiting_detail()) {
    return "a marker line is the last line, without its detail line";
  }
  if (code == ErrorCode::kIllegalFunctionCall && replay.last_was_detail()) {
    return DetailFault(replay);
  }
  return "";
}

// The line of the error: the one being read when it was raised while a line
// was read, else the one that holds the last byte read.
LineFault FaultInFile(Stage stage, const RunTimeError& error, LineReplay& replay) {
  switch (error.code()) {
    case ErrorCode::kOutOfStringSpace:
      return {replay.lines() + 1, replay.in_line() || !replay.last_was_detail()
                                      ? "the line is too long to be held in text memory"
                                      : "this line is too long to be held, or the entry of line " +
                                            std::to_string(replay.lines()) + " does not fit"};
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kPathFileAccessError:
    case ErrorCode::kDeviceIoError: return {replay.lines() + 1, "a read of the file failed"};
    default: break;
  }
  replay.EndOfData();
  return {replay.line_of_last_byte(), FaultAtDataEnd(stage, error.code(), replay)};
}

// "In <path>, line <n>: <what>." and a word on Unix line ends.
std::string InFileLine(const std::string& path, const LineFault& fault, const LineReplay& replay) {
  std::string text = "In " + path + ", line " + std::to_string(fault.line);
  if (!fault.what.empty()) text += ": " + fault.what;
  text += ".";
  if (replay.lf_only()) text += " Its lines end in LF alone, which ends no line.";
  return text;
}

// The line after the error report: the file, the line and, for the caller
// log, what is wrong with the record.
std::string WhereItFailed(RunContext& run, const DryRun& dry, const RunTimeError& error) {
  const Progress& progress = dry.progress;
  std::string path;
  std::optional<LineReplay> replay;
  switch (progress.stage) {
    case Stage::kSettings:
      replay = InputReplay(run, dry.lines, &path);
      if (!replay) return "At the open of brindlex.dat.";
      break;
    case Stage::kLogOpen: return "At the open of the caller log " + Quoted(progress.log_file) + ".";
    case Stage::kReport:
      return "In the report file " + Quoted(progress.report_file) +
             ", which a run opens before it scans the caller log." + GuardHint(progress.guard);
    case Stage::kScan:
      replay = InputReplay(run, dry.lines, &path);
      if (!replay) return "In the caller log " + Quoted(progress.log_file) + ".";
      break;
    case Stage::kEnd: return "While the files were closed.";
  }
  const LineFault fault = FaultInFile(progress.stage, error, *replay);
  return InFileLine(path, fault, *replay);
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
LinesAfterEnd MarkersAfterEnd(FileChannel& log, std::uint64_t lines_before) {
  LinesAfterEnd found;
  LineReplay after;
  const auto markers = [&after] { return after.records() + (after.awaiting_detail() ? 1 : 0); };
  // Byte by byte until the first marker line has ended, so that its number
  // is known; the rest at once.
  ReadPastDataEnd(log, [&](std::string_view bytes) {
    while (found.first == 0 && !bytes.empty()) {
      after.Feed(bytes.substr(0, 1));
      bytes.remove_prefix(1);
      if (markers() != 0) found.first = lines_before + after.marker_line();
    }
    after.Feed(bytes);
  });
  after.EndOfData();
  if (found.first == 0 && markers() != 0) found.first = lines_before + after.marker_line();
  found.markers = markers();
  return found;
}

// The warnings that the caller log gives once it has been scanned.
void LogWarnings(FileChannel& log, DryRun& dry, const LineReplay& replay,
                 std::uint64_t lines_before_end) {
  BoardWarnings& warnings = dry.warnings;
  if (BeginsWithRuleLine(dry.lines.FirstBytes(log))) {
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
  const LinesAfterEnd after = MarkersAfterEnd(log, lines_before_end);
  for (std::uint64_t k = 0; k < after.markers; ++k) {
    warnings.Add(Warning::kRecordsAfterEnd, log.path, after.first,
                 "a marker line after the 0x1A that ends the log's data: no run reads it");
  }
}

// The warnings that an entry gives as the scan derives it; the first one of
// a kind is placed at the detail line just read.
void EntryWarnings(DryRun& dry, const FileChannel& log, std::string_view name,
                   std::string_view time) {
  BoardWarnings& warnings = dry.warnings;
  const bool odd_time = !ReadsAsTime(time);
  const bool utf8 = HoldsUtf8Sequence(name) || HoldsUtf8Sequence(time);
  if (!odd_time && !utf8) return;
  std::uint64_t line = 0;
  if ((odd_time && !warnings.Has(Warning::kTimePart)) ||
      (utf8 && !warnings.Has(Warning::kUtf8Entry))) {
    line = dry.lines.LinesSoFar(log).lines();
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
}

// The run's steps up to the end of the scan, with the report only checked
// (for a preview, its channel held in memory, made at the same point of the
// run, so that text memory holds what a run's holds).
FileChannel& StepsToScanEnd(RunContext& run, ConsoleOutput& console, DryRun& dry) {
  Progress& progress = dry.progress;
  const FirstStepHooks hooks{
      [&](const Settings& read) {
        progress.log_file = read.LogFile.view();
        progress.report_file = read.ReportFile.view();
        progress.stage = Stage::kLogOpen;
        SettingsWarnings(read, dry.warnings);
        EncodingWarnings(run.os, kSettingsName, ReadFile::kSettings, kSettingsName, dry.warnings);
      },
      [&](RunContext& in, std::string_view report_file, CallSite site, const ReportChecks& guard) {
        progress.stage = Stage::kReport;
        EncodingWarnings(in.os, progress.log_file, ReadFile::kCallerLog,
                         in.channels.Find(kInputChannel)->path, dry.warnings);
        dry.report = CheckReport(in, report_file, site, guard.before_open);
        ReportWarnings(in.os, dry.report, dry.warnings);
        if (dry.mode != CheckMode::kPreview) return;
        OpenHeldOutput(in,
                       {kReportChannel, dry.report.dos_path,
                        dry.report.kind == ReportCheck::Kind::kDevice, &dry.preview},
                       site);
      },
      [&](ReportGuard found) { progress.guard = found; }};
  FileChannel& log = FirstSteps(run, console, dry.settings, hooks);
  progress.stage = Stage::kScan;
  dry.callers.Capacity = dry.settings.MaxCallers;
  ScanCallerLog(run, log, dry.callers, [&](std::string_view name, std::string_view time) {
    EntryWarnings(dry, log, name, time);
  });
  return log;
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void ShowSettings(ConsoleOutput& console, const Settings& settings) {
  ShowFinding(console, "LogFile:    ", Quoted(settings.LogFile.view()));
  ShowFinding(console, "ReportFile: ", Quoted(settings.ReportFile.view()));
  ShowFinding(console, "Title:      ", Quoted(settings.Title.view()));
  ShowFinding(console, "MaxCallers: ", std::to_string(settings.MaxCallers));
}

void ShowLog(ConsoleOutput& console, const FileChannel& log, const LineReplay& replay) {
  ShowFinding(console, "Caller log: ",
              log.path + ", " + Counted(replay.records(), "record", "records") + " in " +
                  Counted(replay.lines(), "line", "lines"));
  if (replay.lf_only()) {
    ShowFinding(console, "            ", "its lines end in LF alone, which ends no line");
  }
}

void ShowReport(platform::Platform& os, ConsoleOutput& console, const ReportCheck& report) {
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
    const std::optional<std::string> shell = os.ShellPath(report.host_path);
    if (shell && !shell->empty() && shell->find_first_of("\r\n") == std::string::npos) {
      ShowFinding(console, "Report path: ", *shell);
    }
  }
}

void ShowKept(ConsoleOutput& console, const RecentCallers& callers) {
  ShowFinding(console, "Kept:       ",
              Counted(static_cast<std::uint64_t>(callers.Count), "entry", "entries"));
  ShowFinding(console, "Newest:     ",
              callers.Count > 0 ? callers.Slot(callers.Count).view() : "(none kept)");
}

// The report that the preview's run wrote, as callers will see it; when
// redirected its own bytes, which RunPreview's output makes UTF-8.
void ShowPreview(platform::Platform& os, const std::string& report) {
  if (!os.IsTerminal(platform::StandardStream::kOutput)) {
    os.WriteStandardOutput(report);
    return;
  }
  os.WriteStandardOutput(PreviewText(report, os.Conventions().line_end, os.LocaleIsCp437()));
}

// The run's steps up to the end of the scan, then the findings and the
// warnings; for a preview the report, written by the run's own code.
void CheckSteps(RunContext& run, ConsoleOutput& console, DryRun& dry) {
  run.read_watch = &dry.lines;
  FileChannel& log = StepsToScanEnd(run, console, dry);
  LineReplay replay = dry.lines.LinesSoFar(log);
  const std::uint64_t lines_before_end = replay.lines();
  replay.EndOfData();
  ShowSettings(console, dry.settings);
  ShowLog(console, log, replay);
  ShowReport(run.os, console, dry.report);
  ShowKept(console, dry.callers);
  LogWarnings(log, dry, replay, lines_before_end);
  for (const std::string& line : dry.warnings.Lines()) ShowFinding(console, "", line);
  for (const std::string_view name :
       {dry.settings.LogFile.view(), dry.settings.ReportFile.view()}) {
    for (const std::string& line : NameHints(run.os, name)) ShowFinding(console, "", line);
  }
  if (dry.mode == CheckMode::kPreview) {
    WriteReport(run, *run.channels.Find(kReportChannel), dry.settings.Title.view(), dry.callers);
  }
  dry.progress.stage = Stage::kEnd;
  CloseAllChannels(run, kCloseSite);
  if (dry.mode == CheckMode::kPreview) ShowPreview(run.os, dry.preview);
}

}  // namespace

int RunCheck(platform::Platform& os, CheckMode mode) {
  DryRun dry;
  dry.mode = mode;
  return RunFramed(
      os,
      [&](RunContext& run, ConsoleOutput& console) {
        CheckSteps(run, console, dry);
        const int status = NormalEnd(run, kNormalEndSite);
        return status == kNormalExitStatus && !dry.warnings.empty() ? kWarningExitStatus : status;
      },
      [&](RunContext& run, const StartState& start, const RunTimeError& error) {
        const std::string where = WhereItFailed(run, dry, error);
        if (dry.progress.stage == Stage::kSettings) {
          EncodingWarnings(os, kSettingsName, ReadFile::kSettings, kSettingsName, dry.warnings);
        }
        StartState never_waiting = start;
        never_waiting.stdin_redirected = true;
        const int status = ErrorEnd(run, never_waiting, error, kErrorEndSite);
        os.WriteStandardOutput(where + "\r\n");
        for (const std::string& line : NameHints(os, dry.progress.FailedName(), error.code())) {
          os.WriteStandardOutput(line + "\r\n");
        }
        // What was found before the failure may explain it (a byte-order
        // mark in the log's name).
        for (const std::string& line : dry.warnings.Lines()) os.WriteStandardOutput(line + "\r\n");
        return status;
      });
}

}  // namespace brindlex
