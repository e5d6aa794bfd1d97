// SPDX-License-Identifier: MIT
#include "app/check_hints.h"

#include <cstdio>
#include <span>

#include "app/report_guard.h"
#include "base/ascii.h"
#include "log/line_rules.h"
#include "report/report_file.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"

namespace brindlex {
namespace {

using platform::Condition;
using platform::PathComponent;

// How much of a file the encoding warnings look at.
constexpr std::size_t kLookedAt = 64;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string ByteName(char byte) {
  char hex[8];
  // Through unsigned char first: where char is signed, 0xC4 would otherwise widen to 0xFFFFFFC4,
  // and the eight-byte buffer would cut the text short.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
  std::string name = hex;
  switch (byte) {
    case '\0': return name + " (a NUL)";
    case '\t': return name + " (a tab)";
    case '\n': return name + " (an LF)";
    case '\r': return name + " (a CR)";
    default:
      // A plus sign so gives 0x2B ("+"), while a byte from 0x80 up is quoted raw, as it stands in
      // the name.
      return name + (static_cast<unsigned char>(byte) < 0x20 ? " (a control byte)"
                                                             : " (" + Quoted({&byte, 1}) + ")");
  }
}

// The short name the system gives the component as written, looked up
// beside the components before it; nullopt when it gives none.
std::optional<std::string> ShortNameOf(platform::Platform& os, const ResolvedName& path,
                                       const ComponentAccount& component) {
  // The components before this one keep their resolved form; those after it are left out, since
  // the lookup ends at the component itself.
  std::vector<PathComponent> components(
      path.components.begin(),
      path.components.begin() + static_cast<std::ptrdiff_t>(component.index));
  // The lookup takes the name as written, in capitals, and not component.dos: that is what the 8.3
  // rules cut the name to, and it would ask for a different entry.
  std::string dos = component.written;
  for (char& c : dos) c = Capital(c);
  components.push_back({dos, component.written, std::nullopt});
  std::string host_path;
  if (os.HostPath(path.drive, components, platform::PathUse::kOpen, &host_path) != Condition::kOk) {
    return std::nullopt;
  }
  return os.ShortName(host_path);
}

// "lastcallers.txt", or the folder "My BBS".
std::string Subject(const ComponentAccount& component) {
  return (component.last ? "" : "the folder ") + Quoted(component.written);
}

// What to write instead of a name that has no DOS form.
std::string Instead(platform::Platform& os, const ResolvedName& path,
                    const ComponentAccount& component) {
  if (const std::optional<std::string> short_name = ShortNameOf(os, path, component)) {
    return " Use the short name that the system gives it, " + Quoted(*short_name) + ".";
  }
  return " Use NAME.EXT, or on Windows the short name that `dir /x` shows.";
}

// The line for a component that the 8.3 rules changed.
std::string Changed(platform::Platform& os, const ResolvedName& path,
                    const ComponentAccount& component) {
  const std::string made = ": the DOS rules make it " + Quoted(component.dos) + ".";
  // The wording rests on point_put_in alone: set, the part before the point was too long; clear,
  // the part after it was, as in report.text.
  return "Hint: " + Subject(component) +
         (component.point_put_in ? " has more than 8 bytes before its point"
                                 : " has more than 3 bytes after its point") +
         made + Instead(os, path, component);
}

// The line for the rule that refused the name.
std::string Refused(platform::Platform& os, std::string_view name, const NameAccount& account) {
  // This is the component that broke the rule. The two last cases, above the root and too long,
  // concern the whole name and do not use it.
  const ComponentAccount& at = account.at;
  switch (account.broken) {
    case NameRule::kNone: break;
    case NameRule::kForbiddenByte:
      // Only a folder gets a substitute name here; for the last component the hint ends with the
      // list of bytes.
      return "Hint: " + Subject(at) + " holds the byte " + ByteName(account.byte) +
             ", which no DOS name may hold (nor any byte below 0x20, nor any of \" + , : ; < = > "
             "[ ] |)." +
             (at.last ? "" : Instead(os, account.resolved, at));
    case NameRule::kLongBase:
      // For lastcallers.txt the rules put a point after lastcall, its 8th byte, and the name's own
      // point before txt is then one too many.
      return "Hint: " + Subject(at) +
             " has more than 8 bytes before its point: the DOS rules put a point after the 8th (" +
             Quoted(at.dos) + "), and its own point is then a second one." +
             Instead(os, account.resolved, at);
    case NameRule::kSecondPoint:
      return "Hint: " + Subject(at) +
             " holds a second point; a DOS name holds at most one, with at most 8 bytes before it "
             "and 3 after it." +
             Instead(os, account.resolved, at);
    case NameRule::kLeadingPoints:
      return "Hint: " + Subject(at) +
             " begins with a point and goes on with other bytes; only \".\" and \"..\" may begin "
             "with one." +
             (at.last ? "" : Instead(os, account.resolved, at));
    case NameRule::kAboveRoot:
      return "Hint: " + Quoted(name) + " goes above the root of its drive with \"..\".";
    case NameRule::kTooLong: {
      std::string line = "Hint: its full DOS path would be " + std::to_string(account.length) +
                         " bytes long, and a DOS path holds at most 129";
      // Three bytes are a bare root such as C:\, so the directory's share is told only when a
      // current directory below the root adds to the length.
      if (account.directory_length > 3) {
        line += "; the drive and its current directory take " +
                std::to_string(account.directory_length) + " of them";
      }
      return line + ".";
    }
  }
  // Reached for kNone, which NameHints keeps out by testing the broken rule before it calls.
  return {};
}

// After a 64 that no rule of the DOS path gave: a wildcard, or a name that
// the host cannot hold.
std::optional<std::string> RefusedLater(platform::Platform& os, const ResolvedName& path) {
  if (path.components.empty()) return std::nullopt;
  const std::string& last = path.components.back().written;
  // Tested before the host is asked, so that *.txt is explained by its wildcard and not by what
  // the host makes of it.
  if (last.find_first_of("*?") != std::string::npos) {
    return "Hint: " + Quoted(last) +
           " holds a wildcard (\"*\" or \"?\"); a run opens one file, named in full.";
  }
  const std::optional<std::size_t> refused = HostRefusedComponent(os, path);
  if (!refused) return std::nullopt;
  const std::string& written = path.components[*refused].written;
  // Finding no other byte means that the name is points and spaces throughout, so dropping them
  // leaves nothing. Whatever else the host refused is put down to a device name.
  if (written.find_first_not_of(". ") == std::string::npos) {
    return "Hint: nothing is left of " + Quoted(written) +
           " once its trailing points and spaces are dropped, as DOS drops them.";
  }
  return "Hint: the system keeps the name " + Quoted(written) +
         " for a device of its own, so no file of that name is made; choose another name.";
}

// The first bytes of the regular file a name names now, or nullopt.
std::optional<std::string> StartOfNamedFile(platform::Platform& os, std::string_view name) {
  // Device names are turned away here and, by ReservedDevice, after the name is resolved; both
  // tests come before anything is opened, so this look does not read from a device.
  if (name.empty() || ParseDeviceName(name)) return std::nullopt;
  const std::optional<NameAccount> account = AccountOfName(os, name);
  if (!account || account->broken != NameRule::kNone || ReservedDevice(account->resolved)) {
    return std::nullopt;
  }
  std::string host_path;
  platform::FileStart start;
  // The order matters: the read needs the host_path that HostPath fills in, and the start is
  // looked at only after a good read. Empty content is not turned away; it comes back as an empty
  // string, not as nullopt.
  if (os.HostPath(account->resolved.drive, account->resolved.components, platform::PathUse::kOpen,
                  &host_path) != Condition::kOk ||
      os.ReadFileStart(host_path, kLookedAt, &start) != Condition::kOk || !start.regular) {
    return std::nullopt;
  }
  // A member is not moved by a plain return, so without std::move the bytes would be copied.
  return std::move(start.bytes);
}

}  // namespace

std::vector<std::string> NameHints(platform::Platform& os, std::string_view name,
                                   std::optional<ErrorCode> error) {
  std::vector<std::string> lines;
  if (name.empty() || ParseDeviceName(name)) return lines;
  const std::optional<NameAccount> account = AccountOfName(os, name);
  if (!account) return lines;
  // These lines come whether or not the run failed, since a changed name can still open, but as
  // another file than the one written.
  for (const ComponentAccount& component : account->changed) {
    lines.push_back(Changed(os, account->resolved, component));
  }
  // An error left out also compares unequal, so a call without one ends here with the lines about
  // changes alone.
  if (error != ErrorCode::kBadFileName) return lines;
  if (account->broken != NameRule::kNone) {
    // A broken rule of the DOS path explains the refusal by itself. The host is asked only when no
    // rule was broken, and it may give no line either.
    lines.push_back(Refused(os, name, *account));
  } else if (std::optional<std::string> later = RefusedLater(os, account->resolved)) {
    lines.push_back(std::move(*later));
  }
  return lines;
}

bool LooksLikeUtf16(std::string_view start) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return true;
  // Whole pairs only, at most 32 of them; an odd last byte is left out. With fewer than two pairs,
  // one letter and a NUL would be enough to pass, so the answer is no.
  const std::size_t pairs = std::min(start.size(), kLookedAt) / 2;
  if (pairs < 2) return false;
  // Each flag holds until one pair breaks it. The bytes S, NUL, e, NUL clear even_nul at once but
  // leave odd_nul, so they look like UTF-16; the plain text "Seen" clears both.
  bool even_nul = true;
  bool odd_nul = true;
  // A block of nothing but NULs leaves both flags true; text stays false there and keeps it from
  // passing as UTF-16.
  bool text = false;
  for (std::size_t k = 0; k < pairs; ++k) {
    even_nul = even_nul && start[2 * k] == '\0';
    odd_nul = odd_nul && start[2 * k + 1] == '\0';
    text = text || start[2 * k] != '\0' || start[2 * k + 1] != '\0';
  }
  return text && (even_nul || odd_nul);
}

void EncodingWarnings(platform::Platform& os, std::string_view name, ReadFile file,
                      std::string_view shown, BoardWarnings& warnings) {
  const std::optional<std::string> start = StartOfNamedFile(os, name);
  if (!start) return;
  const bool settings = file == ReadFile::kSettings;
  // One call adds one warning at most, with UTF-16 tested first. A UTF-8 mark in the settings file
  // adds nothing here.
  if (LooksLikeUtf16(*start)) {
    warnings.Add(settings ? Warning::kSettingsUtf16 : Warning::kLogUtf16, shown, 0,
                 std::string("it looks like UTF-16 (a NUL after every other byte), which is "
                             "not the text a run reads; save it in code page 437 or ASCII") +
                     (settings ? " (in Notepad: Save As, Encoding ANSI)" : ""));
  } else if (!settings && start->starts_with(kUtf8Mark)) {
    warnings.Add(Warning::kLogByteOrderMark, shown, 1,
                 IsMarkerLine(std::string_view(*start).substr(kUtf8Mark.size()))
                     ? "it begins with a UTF-8 byte-order mark (EF BB BF), so its first line is "
                       "no marker line and a run drops the first caller; save it without the mark"
                     : "it begins with a UTF-8 byte-order mark (EF BB BF), which a run reads as "
                       "part of its first line; save it without the mark");
  }
}

void ReportWarnings(platform::Platform& os, const ReportCheck& report, BoardWarnings& warnings) {
  if (report.kind != ReportCheck::Kind::kExistingFile) return;
  platform::FileStart start;
  // The bytes are judged only after a good read of a regular file. An empty file has nothing to
  // lose, a rule line at the start passes for an earlier report, and a marker line means that the
  // text below, which says that the guard lets a run write over the file, is not given.
  if (os.ReadFileStart(report.host_path, kGuardBytes, &start) != Condition::kOk || !start.regular ||
      start.bytes.empty() || BeginsWithRuleLine(start.bytes) || HoldsMarkerLine(start.bytes)) {
    return;
  }
  warnings.Add(Warning::kForeignReport, report.dos_path, 0,
               "it exists and is no report of this program (it does not begin with the report's "
               "rule line), and the guard lets a run write over it; name another report file "
               "unless it may go");
}

}  // namespace brindlex
