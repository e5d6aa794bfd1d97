// SPDX-License-Identifier: MIT
#include "report/report_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "runtime/channel_writer.h"
#include "runtime/channels.h"
#include "runtime/condition_errors.h"

namespace brindlex {
namespace {

// Opens the report on channel 2, writes its text and recognises its rule line. OpenReport goes
// from the open to the identity look to the write lock, and only then marks the old content for
// cutting; a refusal by the look or the lock releases the channel. WriteReport then sends rule,
// title, rule, entries and rule through the channel's buffer, so the file holds the whole text
// only once the caller has closed the channel.
constexpr std::int16_t kEntryColumn = 15;

}  // namespace

bool IsRuleLine(std::string_view line) {
  return line.size() == kRuleLength && line.find_first_not_of('\xC4') == std::string_view::npos;
}

bool BeginsWithRuleLine(std::string_view bytes) {
  return bytes.size() >= kRuleLength + 2 && IsRuleLine(bytes.substr(0, kRuleLength)) &&
         bytes.substr(kRuleLength, 2) == "\r\n";
}

FileChannel& OpenReport(RunContext& run, std::string_view report_file, CallSite site,
                        const ReportChecks& checks) {
  FileChannel& channel =
      OpenChannel(run, report_file, OpenRequest{kReportChannel, ChannelMode::kOutput, true},
                  checks.before_open, site);
  if (channel.character_device) return channel;
  // Nothing is cut before both have passed: a refusal releases the file as
  // it was.
  try {
    if (checks.after_open && channel.identity) checks.after_open(*channel.identity);
  } catch (...) {
    ReleaseChannel(run, kReportChannel);
    throw;
  }
  if (const platform::Condition held = run.os.HoldWriteLock(channel.handle);
      held != platform::Condition::kOk) {
    ReleaseChannel(run, kReportChannel);
    RaiseRefusal(RefusedCall::kOpenForWriting, held, false, site);
  }
  channel.cut_pending = true;
  return channel;
}

void WriteReport(RunContext& run, FileChannel& channel, std::string_view title,
                 const RecentCallers& callers) {
  const std::string rule(kRuleLength, '\xC4');
  // The centring indent is the largest integer not above (45 - L) / 2: the
  // half of an odd difference goes toward the smaller number.
  const long difference = 45 - static_cast<long>(title.size());
  // A title of 10 bytes gives 35 / 2 = 17, which is 16 spaces. One of 46 bytes gives (-1 - 1) / 2
  // = -1, where plain division would stop at 0.
  const long indent = (difference - (difference < 0 ? 1 : 0)) / 2;
  // The bound keeps the number in the title equal to the entry lines written below it.
  const int count = std::clamp<int>(callers.Count, 0, kMaxSlots);

  PutText(run, channel, rule);
  EndLine(run, channel);
  // From 65,582 bytes of title on, the indent falls below -32768 and would not survive the cast.
  TabTo(
      run, channel,
      static_cast<std::int16_t>(std::max<long>(indent, std::numeric_limits<std::int16_t>::min())));
  PutText(run, channel, title);
  // No space follows "last" or precedes "callers", since PutInteger supplies both, as in " 3 ".
  PutText(run, channel, " - last");
  PutInteger(run, channel, static_cast<std::int16_t>(count));
  PutText(run, channel, "callers");
  EndLine(run, channel);
  PutText(run, channel, rule);
  EndLine(run, channel);
  // The newest entry has the highest slot, so counting down lists it first.
  for (int slot = count; slot >= 1; --slot) {
    TabTo(run, channel, kEntryColumn);
    PutText(run, channel, callers.Slot(slot).view());
    EndLine(run, channel);
  }
  PutText(run, channel, rule);
  EndLine(run, channel);
}

}  // namespace brindlex
