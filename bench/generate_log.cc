// SPDX-License-Identifier: MIT
// brindlex_genlog: writes a caller log of exactly the size asked for, with the
// same bytes on every run and every host, for the benchmark.
//
//   brindlex_genlog [--long] SIZE [FILE]
//
// SIZE is a byte count with an optional decimal suffix K (10^3), M (10^6) or
// G (10^9); it is 0 or at least 2. FILE defaults to standard output, and "-"
// names standard output too.
//
// Every line ends in CR LF. Each call is a record: a marker line "CALLER #<n>",
// sometimes followed by a note, then the detail line
// "<NAME> called at HH:MM on MM/DD/YY" followed by a 27-byte tail (speed, node,
// terminal), then one to three activity lines (transfers, messages, log-off).
// Every detail line fits the entry layout, so the whole log scans without
// error. A short filler line after the last record makes the size exact; it
// is an activity line, never a marker line.
//
// --long: the second shape, with longer detail lines (the caller's town
// before "called at") and more lines between records (3 to 12 activity
// lines instead of 1 to 3).
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t kDetailTailLength = 27;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// splitmix64: small, fast, and fully defined, so the log does not depend on the
// standard library's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A value in [0, n). REQUIRES: n > 0.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

  // True with probability percent / 100.
  bool Chance(std::size_t percent) { return Below(100) < percent; }

  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

constexpr std::string_view kFirstNames[] = {
    "JOHN",  "MARY",   "DAVID", "LINDA", "JAMES",       "SUSAN",    "ROBERT", "KAREN", "MIKE",
    "LISA",  "STEVE",  "NANCY", "PAUL",  "DONNA",       "MARK",     "CAROL",  "GARY",  "SANDRA",
    "KEVIN", "BRENDA", "BRIAN", "DIANE", "TOM",         "JANET",    "ERIC",   "RUTH",  "SCOTT",
    "JOYCE", "FRANK",  "ALICE", "HENRY", "GLORIA",      "WALT",     "IRENE",  "OSCAR", "VERA",
    "AL",    "BO",     "ED",    "JO",    "CHRISTOPHER", "ELIZABETH"};

constexpr std::string_view kLastNames[] = {
    "SMITH",  "JOHNSON", "WILLIAMS", "BROWN",    "JONES",  "MILLER",   "DAVIS",
    "WILSON", "MOORE",   "TAYLOR",   "ANDERSON", "THOMAS", "JACKSON",  "WHITE",
    "HARRIS", "MARTIN",  "GARCIA",   "CLARK",    "LEWIS",  "WALKER",   "HALL",
    "ALLEN",  "YOUNG",   "KING",     "WRIGHT",   "HILL",   "SCOTT",    "GREEN",
    "ADAMS",  "BAKER",   "NELSON",   "CARTER",   "O'NEIL", "VAN DYKE", "MACDONALD-FRASER",
    "LI",     "NG"};

constexpr std::string_view kMarkerNotes[] = {" (Node 1)", " (Node 2)", "  - first call",
                                             "  [local logon]", " (returning)"};

constexpr std::string_view kTowns[] = {"SPRINGFIELD, ILLINOIS",   "PORTLAND, OREGON",
                                       "ALBUQUERQUE, NEW MEXICO", "BANGOR, MAINE",
                                       "SAN LUIS OBISPO, CALIF",  "FORT WAYNE, INDIANA",
                                       "EAU CLAIRE, WISCONSIN",   "TALLAHASSEE, FLORIDA"};

constexpr int kSpeeds[] = {300, 1200, 2400, 2400, 9600, 14400, 14400, 19200, 28800};
constexpr std::string_view kTerminals[] = {"ANSI", "TTY ", "AVT ", "RIP "};

constexpr std::string_view kFileStems[] = {
    "ARCUT", "BASGAM", "CHESS", "DSKTL", "EDITR", "FONTS", "GIFVU", "HELPR", "INFO",  "KERMT",
    "LISTR", "MAZE",   "NETML", "PAINT", "QUIZ",  "STARS", "TERM",  "UTIL",  "VIEWR", "NEWS"};
constexpr std::string_view kFileExtensions[] = {".ZIP", ".ARC", ".LZH", ".TXT",
                                                ".EXE", ".GIF", ".ZOO"};
constexpr std::string_view kProtocols[] = {"Xmodem", "Ymodem", "Zmodem",
                                           "Zmodem", "Kermit", "Ymodem-G"};
constexpr std::string_view kConferences[] = {"Main Board", "Programming", "Games",
                                             "For Sale",   "Sysop Chat",  "Ham Radio"};

void AppendNumber(std::string& out, std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void AppendRightAligned(std::string& out, std::uint64_t value, std::size_t width) {
  std::string digits;
  AppendNumber(digits, value);
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

// The call clock: minutes since 00:00 on 01/01/85, shown with two-digit years,
// which wrap after 99 as the host service's would.
class Clock {
 public:
  void Advance(int minutes) {
    minute_of_day_ += minutes;
    while (minute_of_day_ >= 24 * 60) {
      minute_of_day_ -= 24 * 60;
      NextDay();
    }
  }

  // "HH:MM" for the current time plus `later` minutes, on the same clock face.
  void AppendTime(std::string& out, int later = 0) const {
    const int minute = (minute_of_day_ + later) % (24 * 60);
    AppendTwoDigits(out, minute / 60);
    out.push_back(':');
    AppendTwoDigits(out, minute % 60);
  }

  void AppendDate(std::string& out) const {
    AppendTwoDigits(out, month_);
    out.push_back('/');
    AppendTwoDigits(out, day_);
    out.push_back('/');
    AppendTwoDigits(out, year_ % 100);
  }

 private:
  void NextDay() {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year_ % 4 == 0 && year_ % 100 != 0) || year_ % 400 == 0;
    const int days = kDays[month_ - 1] + (month_ == 2 && leap ? 1 : 0);
    if (++day_ > days) {
      day_ = 1;
      if (++month_ > 12) {
        month_ = 1;
        ++year_;
      }
    }
  }

  int minute_of_day_ = 0;
  int day_ = 1;
  int month_ = 1;
  int year_ = 1985;
};

class LogGenerator {
 public:
  explicit LogGenerator(bool long_shape) : random_(0x6272696E646C6578ULL), long_(long_shape) {
    // A board has regulars: the first callers of the pool call far more often.
    for (std::size_t i = 0; i < 1500; ++i) {
      std::string name(random_.Pick(kFirstNames));
      if (random_.Chance(8)) {
        name += ' ';
        name.push_back(static_cast<char>('A' + random_.Below(26)));
        name += '.';
      }
      name += ' ';
      name += random_.Pick(kLastNames);
      callers_.push_back(std::move(name));
    }
  }

  // Appends one whole record with its activity lines to `out`.
  void AppendRecord(std::string& out) {
    ++call_number_;
    clock_.Advance(1 + static_cast<int>(random_.Below(random_.Chance(20) ? 600 : 90)));

    out += "CALLER #";
    AppendNumber(out, call_number_);
    if (random_.Chance(30)) out += random_.Pick(kMarkerNotes);
    out += "\r\n";

    const std::size_t caller =
        random_.Chance(70) ? random_.Below(60) : random_.Below(callers_.size());
    out += callers_[caller];
    if (long_) {
      out += " of ";
      out += random_.Pick(kTowns);
    }
    out += " called at ";
    clock_.AppendTime(out);
    out += " on ";
    clock_.AppendDate(out);
    AppendDetailTail(out);
    out += "\r\n";

    const int online = 1 + static_cast<int>(random_.Below(75));
    const std::size_t activities = long_ ? 3 + random_.Below(10) : 1 + random_.Below(3);
    for (std::size_t i = 1; i < activities; ++i) AppendActivity(out, online);
    out += random_.Chance(7) ? "  Carrier lost at " : "  Logged off at ";
    clock_.AppendTime(out, online);
    out += ", ";
    AppendNumber(out, static_cast<std::uint64_t>(online));
    out += " min online\r\n";
  }

  // One line of exactly `length` bytes before its CR LF.
  static void AppendFiller(std::string& out, std::size_t length) {
    constexpr std::string_view kText = "  Nightly maintenance";
    if (length <= kText.size()) {
      out += kText.substr(0, length);
    } else {
      out += kText;
      out.append(length - kText.size(), '.');
    }
    out += "\r\n";
  }

 private:
  // "  [ 2400 bps, node 1, ANSI]": dropped by the scan without being looked at.
  void AppendDetailTail(std::string& out) {
    const std::size_t start = out.size();
    out += "  [";
    AppendRightAligned(out, static_cast<std::uint64_t>(random_.Pick(kSpeeds)), 5);
    out += " bps, node ";
    out.push_back(static_cast<char>('1' + random_.Below(4)));
    out += ", ";
    out += random_.Pick(kTerminals);
    out += ']';
    if (out.size() - start != kDetailTailLength) {
      std::fputs("brindlex_genlog: internal error: detail tail is not 27 bytes\n", stderr);
      std::abort();
    }
  }

  void AppendFileName(std::string& out) {
    out += random_.Pick(kFileStems);
    AppendTwoDigits(out, static_cast<int>(random_.Below(100)));
    out += random_.Pick(kFileExtensions);
  }

  // A file transfer line: the verb, a file name, its size and the protocol.
  void AppendTransfer(std::string& out, const char* verb, std::size_t max_size) {
    out += verb;
    AppendFileName(out);
    out += " (";
    AppendNumber(out, 1000 + random_.Below(max_size));
    out += " bytes, ";
    out += random_.Pick(kProtocols);
    out += ')';
  }

  // `online`: the minutes of the call, within which the activity falls.
  void AppendActivity(std::string& out, int online) {
    switch (random_.Below(6)) {
      case 0:
      case 1: AppendTransfer(out, "  Downloaded ", 900000); break;
      case 2: AppendTransfer(out, "  Uploaded ", 400000); break;
      case 3:
        out += "  Read ";
        AppendNumber(out, 1 + random_.Below(250));
        out += " messages in ";
        out += random_.Pick(kConferences);
        break;
      case 4:
        out += "  Left message #";
        AppendNumber(out, 1 + random_.Below(60000));
        out += " to ";
        out += random_.Chance(40) ? std::string_view("SYSOP") : callers_[random_.Below(60)];
        break;
      default:
        out += "  Paged the sysop at ";
        clock_.AppendTime(out, static_cast<int>(random_.Below(static_cast<std::size_t>(online))));
        break;
    }
    out += "\r\n";
  }

  Random random_;
  bool long_;
  Clock clock_;
  std::vector<std::string> callers_;
  std::uint64_t call_number_ = 0;
};

// "123", "100M", "1G": decimal suffixes. Nothing else is accepted.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
  std::uint64_t scale = 1;
  if (suffix == "K" || suffix == "k") {
    scale = 1000;
  } else if (suffix == "M" || suffix == "m") {
    scale = 1000 * 1000;
  } else if (suffix == "G" || suffix == "g") {
    scale = 1000 * 1000 * 1000;
  } else if (!suffix.empty()) {
    return std::nullopt;
  }
  if (value > UINT64_MAX / scale) return std::nullopt;
  return value * scale;
}

int Usage() {
  std::fputs(
      "usage: brindlex_genlog [--long] SIZE [FILE]\n"
      "  --long: longer detail lines and more lines between records\n"
      "  SIZE: bytes, 0 or at least 2, with an optional suffix K, M or G (powers of 1000)\n"
      "  FILE: the log to write; standard output when absent or \"-\"\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool long_shape = argc >= 2 && std::string_view(argv[1]) == "--long";
  if (long_shape) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) return Usage();
  const std::optional<std::uint64_t> size = ParseSize(argv[1]);
  if (!size || *size == 1) return Usage();
  const std::string path = argc == 3 ? argv[2] : "-";

  std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "brindlex_genlog: cannot create %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }

  LogGenerator generator(long_shape);
  std::string chunk;
  std::string record;
  chunk.reserve(kChunkBytes + 4096);
  std::uint64_t remaining = *size;
  bool write_failed = false;
  const auto flush = [&] {
    if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      write_failed = true;
    }
    chunk.clear();
  };

  // A record is written only when it fills the size exactly or leaves room for
  // the filler line's CR LF, so the log never ends inside a record.
  while (!write_failed) {
    record.clear();
    generator.AppendRecord(record);
    if (record.size() != remaining && record.size() + 2 > remaining) break;
    chunk += record;
    remaining -= record.size();
    if (chunk.size() >= kChunkBytes) flush();
  }
  if (remaining >= 2) LogGenerator::AppendFiller(chunk, static_cast<std::size_t>(remaining - 2));
  flush();

  if (std::fflush(file) != 0) write_failed = true;
  if (file != stdout && std::fclose(file) != 0) write_failed = true;
  if (write_failed) {
    std::fprintf(stderr, "brindlex_genlog: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
