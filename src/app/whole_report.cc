// SPDX-License-Identifier: MIT
#include "app/whole_report.h"

#include <cstddef>
#include <vector>

#include "report/report_file.h"

namespace brindlex {
namespace {

// Judges whether bytes have the full shape of a report and turns the answer into an exit status.
// RunWholeReportCheck gets the bytes from a file or standard input, then looks for a fault in
// order: a failed read, something other than a regular file, too many bytes, and last the content.
// WholeReportFault checks the outer rule lines before it splits the text, because the split relies
// on the final CR LF.
constexpr std::string_view kEntryIndent = "              ";
// More than any report holds: 20 entries and a title, each at most a line of
// a file that the program reads.
constexpr std::size_t kLongestReport = 4 << 20;

// The count at the end of a title line (" - last", " N ", "callers"), or -1.
int CountOfTitle(std::string_view line) {
  constexpr std::string_view kEnd = " callers";
  if (!line.ends_with(kEnd)) return -1;
  line.remove_suffix(kEnd.size());
  const std::size_t digits = line.find_last_not_of("0123456789");
  // For "B - last 12 callers" the text is now "B - last 12" and digits is the index of the space
  // before 12, so the difference is 3, one more than the number of digits. Three or more digits
  // are refused here, which also keeps the sum below from overflowing.
  if (digits == std::string_view::npos || digits + 1 == line.size() || line.size() - digits > 3) {
    return -1;
  }
  int count = 0;
  for (const char digit : line.substr(digits + 1)) count = count * 10 + (digit - '0');
  if (count > 20 || (count != 0 && line[digits + 1] == '0')) return -1;
  return line.substr(0, digits + 1).ends_with(" - last ") ? count : -1;
}

std::string ReadRefusal(platform::Condition condition) {
  switch (condition) {
    case platform::Condition::kFileNotFound: return "no such file";
    case platform::Condition::kPathNotFound: return "a folder of its path does not exist";
    case platform::Condition::kAccessDenied: return "permission denied";
    case platform::Condition::kLockConflict: return "another program holds it locked";
    default:
      return "the system refused it (" + std::string(platform::ConditionName(condition)) + ")";
  }
}

}  // namespace

std::string WholeReportFault(std::string_view bytes) {
  if (bytes.empty()) return "it is empty";
  if (!BeginsWithRuleLine(bytes)) return "it does not begin with the rule line";
  // The unsigned offset would wrap on bytes shorter than a rule line and its CR LF, so the check
  // of the beginning has to come first.
  if (!bytes.ends_with("\r\n") ||
      !IsRuleLine(bytes.substr(bytes.size() - kRuleLength - 2, kRuleLength))) {
    return "it does not end with the rule line and its CR LF, as a report cut short does";
  }
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    // The search cannot fail: the bytes are known to end with CR LF, so whatever remains does too.
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  // The fewest lines are four: rule, title, rule, closing rule. With fewer, count is -1 and
  // lines[2] below is not touched.
  const int count = lines.size() >= 4 ? CountOfTitle(lines[1]) : -1;
  if (count < 0 || !IsRuleLine(lines[2])) {
    return "its second line is not a title line that ends in \" - last N callers\" above a rule "
           "line";
  }
  const std::size_t entries = lines.size() - 4;
  if (entries != static_cast<std::size_t>(count)) {
    return "its title line counts " + std::to_string(count) + " callers, but it holds " +
           std::to_string(entries) + " lines between its rule lines";
  }
  for (std::size_t k = 3; k < 3 + entries; ++k) {
    if (!lines[k].starts_with(kEntryIndent)) {
      return "its line " + std::to_string(k + 1) + " is no entry line (14 spaces, then the entry)";
    }
  }
  return "";
}

// The bytes of standard input, up to the limit and one more.
platform::Condition ReadStandardInput(platform::Platform& os, std::string* bytes) {
  platform::OpenedFile input;
  const platform::Condition opened =
      os.OpenStandardStream(platform::StandardStream::kInput, &input);
  if (opened != platform::Condition::kOk) return opened;
  char block[65536];
  platform::ReadResult read;
  // An input over the limit is read until it exceeds it, so that the caller can tell it from one
  // of exactly the longest length.
  while (bytes->size() <= kLongestReport) {
    read = os.Read(input.handle, block);
    if (read.condition != platform::Condition::kOk || read.got == 0) break;
    bytes->append(block, read.got);
  }
  os.Close(input.handle);
  return read.condition;
}

int RunWholeReportCheck(platform::Platform& os, const std::string& host_path) {
  platform::FileStart start;
  const bool standard_input = host_path == "-";
  platform::Condition read = platform::Condition::kOk;
  if (standard_input) {
    // Redirected from a file that the caller made: a disk file whatever the
    // handle says.
    start.regular = true;
    read = ReadStandardInput(os, &start.bytes);
  } else {
    // The one byte more lets a file that is too long show itself in the size check below.
    read = os.ReadFileStart(host_path, kLongestReport + 1, &start);
  }
  std::string fault;
  // A read that failed midway may have left bytes in start; they are not judged.
  if (read != platform::Condition::kOk) {
    fault = "it cannot be read: " + ReadRefusal(read);
  } else if (!start.regular) {
    fault = "it is not a regular file";
  } else if (start.bytes.size() > kLongestReport) {
    fault = "it is longer than any report";
  } else {
    fault = WholeReportFault(start.bytes);
  }
  if (fault.empty()) return 0;
  const std::string_view line_end = os.Conventions().line_end;
  os.WriteStandardError("brindlex: " + (standard_input ? "standard input" : host_path) +
                        " is not a whole report: " + fault + "." + std::string(line_end));
  return 1;
}

}  // namespace brindlex
