// SPDX-License-Identifier: MIT
// The real executable on a small board, the same cases on every system: the
// console bytes, the exit status and the files after the run. Only starting
// the program differs between systems (support/process_*.cc).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

// The report holds this 60-column rule three times: above the title, below it and after the last
// entry.
const std::string kRule = std::string(60, '\xC4') + "\r\n";
// Expected even when the folder has no brindlex.dat. These are plain bytes, so they need Quoted
// before they join a pattern.
const std::string kStart =
    "\xFE Brindlex - last callers list generator\r\n\r\n\xFE Reading --> Brindlex.dat\r\n";

// The names go in as given, so a case can add its own quotation marks to keep trailing spaces. The
// limit of 10 exceeds the two callers in kLog, so both are reported.
std::string Settings(const std::string& log, const std::string& report) {
  return log + "\r\n" + report + "\r\n\"Main Board\"\r\n10\r\n";
}

// A caller record whose entry text is "<name> - at <time> on 09/16/91.".
std::string Record(int number, const std::string& name, const std::string& time) {
  // The text has 21 characters and resize pads it with blanks to 27. None of it comes back in the
  // line that Entry expects, so the report must drop the tail.
  std::string tail = " -- 2400 baud, node 1";
  tail.resize(27, ' ');
  return "CALLER #" + std::to_string(number) + "\r\n" + name + " called at " + time +
         " on 09/16/91" + tail + "\r\n   Read 3 messages\r\n";
}

// Callers stand oldest first, the reverse of their order in kReport. The closing 0x1A is the DOS
// end-of-file mark.
const std::string kLog = "Log started\r\n" + Record(1, "OLDEST CALLER", "09:01") +
                         Record(2, "NEWEST CALLER", "10:15") + "\x1A";

// Name and time must be those given to Record. The date is fixed in both helpers and has to change
// in both.
std::string Entry(const std::string& name, const std::string& time) {
  return std::string(14, ' ') + name + " - at " + time + " on 09/16/91.\r\n";
}

// The title has 27 characters, so centring it in 60 columns leaves (60 - 27) / 2 = 16 blanks,
// rounded down. It says 2 callers, not the 10 of Settings, because the log holds only two.
const std::string kReport = kRule + std::string(16, ' ') + "Main Board - last 2 callers\r\n" +
                            kRule + Entry("NEWEST CALLER", "10:15") +
                            Entry("OLDEST CALLER", "09:01") + kRule;

// The result is a pattern: any two groups of four hexadecimal digits pass as the address. It must
// stay outside Quoted, which would make the brackets literal. The message goes in unescaped, so it
// may hold no special character.
std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

struct File {
  std::string name;
  std::string content;
};

// A case names only what it needs; the defaults mean no preparation, exit status 0 and no file to
// compare. Designated initialisers must follow the order of the members.
struct Case {
  const char* what;
  std::vector<File> files = {};       // written before the run
  const char* folder = nullptr;       // a folder made before the run
  const char* read_only = nullptr;    // a file made read-only
  const char* hard_link = nullptr;    // a hard link of that name ...
  const char* link_target = nullptr;  // ... to this file
  int exit_status = 0;
  std::string output = {};           // the whole console, as a regular expression
  std::vector<File> after = {};      // files and their bytes after the run
  // Compared in every case, even when empty, so an unexpected file fails the test without being
  // listed in after.
  std::set<std::string> names = {};  // every name in the folder after the run
};

// Puts a backslash before each special character: $& in the replacement stands for the matched
// one, so callers.log becomes callers\.log. Text must pass through only once, or the added
// backslashes are escaped as well.
std::string Quoted(const std::string& bytes) {
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(bytes, kSpecial, R"(\$&)");
}

// A set makes the comparison independent of the order in which the directory is walked. Only the
// top level is read, folders included.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(BothSystemsEndToEnd, BoardRuns) {
  // Already escaped, so it is joined to Quoted(kStart) from outside; put inside another Quoted it
  // would no longer match.
  const std::string reading_log = Quoted("\xFE Reading --> callers.log\r\n");
  std::vector<Case> cases = {
      {.what = "a board writes its report",
       .files = {{"brindlex.dat", Settings("callers.log", "lastcall.txt")}, {"callers.log", kLog}},
       .output = Quoted(kStart) + reading_log + Quoted("\xFE Writing --> lastcall.txt\r\n"),
       .after = {{"lastcall.txt", kReport}},
       .names = {"brindlex.dat", "callers.log", "lastcall.txt"}},
      {.what = "no configuration: an error report and exit 255, no file made",
       .exit_status = 255,
       .output = Quoted(kStart) + ErrorLine("File not found"),
       .names = {}},
      {.what = "names in any letter case find the files; a new one is spelt as written",
       .files = {{"brindlex.dat", Settings("CALLERS.LOG", "LastCall.Txt")}, {"Callers.Log", kLog}},
       .output = Quoted(kStart + "\xFE Reading --> CALLERS.LOG\r\n") +
                 Quoted("\xFE Writing --> LastCall.Txt\r\n"),
       .after = {{"LastCall.Txt", kReport}},
       .names = {"brindlex.dat", "Callers.Log", "LastCall.Txt"}},
      {.what = "a read-only report is refused and keeps its bytes",
       .files = {{"brindlex.dat", Settings("callers.log", "lastcall.txt")},
                 {"callers.log", kLog},
                 {"lastcall.txt", "old report"}},
       .read_only = "lastcall.txt",
       .exit_status = 255,
       .output = Quoted(kStart) + reading_log + ErrorLine("Path/File access error"),
       .after = {{"lastcall.txt", "old report"}},
       .names = {"brindlex.dat", "callers.log", "lastcall.txt"}},
      {.what = "NUL.TXT in a folder is the null device: no file appears",
       .files = {{"brindlex.dat", Settings("callers.log", "nul.txt")}, {"callers.log", kLog}},
       .output = Quoted(kStart) + reading_log + Quoted("\xFE Writing --> nul.txt\r\n"),
       .names = {"brindlex.dat", "callers.log"}},
      {.what = "a folder named as the report is refused",
       .files = {{"brindlex.dat", Settings("callers.log", "reports")}, {"callers.log", kLog}},
       .folder = "reports",
       .exit_status = 255,
       .output = Quoted(kStart) + reading_log + ErrorLine("Path/File access error"),
       .names = {"brindlex.dat", "callers.log", "reports"}},
      {.what = "the report named as the caller log is already open",
       .files = {{"brindlex.dat", Settings("callers.log", "CALLERS.LOG")}, {"callers.log", kLog}},
       .exit_status = 255,
       .output = Quoted(kStart) + reading_log + ErrorLine("File already open"),
       .after = {{"callers.log", kLog}},
       .names = {"brindlex.dat", "callers.log"}},
      {.what = "the report as a hard link of the caller log is already open",
       .files = {{"brindlex.dat", Settings("callers.log", "linked.txt")}, {"callers.log", kLog}},
       .hard_link = "linked.txt",
       .link_target = "callers.log",
       .exit_status = 255,
       .output = Quoted(kStart) + reading_log + ErrorLine("File already open"),
       .after = {{"callers.log", kLog}, {"linked.txt", kLog}},
       .names = {"brindlex.dat", "callers.log", "linked.txt"}},
      {.what = "a name's trailing point is no part of the file's name",
       .files = {{"brindlex.dat", Settings("callers.log", "LASTTEN.")}, {"callers.log", kLog}},
       .output = Quoted(kStart) + reading_log + Quoted("\xFE Writing --> LASTTEN.\r\n"),
       .after = {{"LASTTEN", kReport}},
       .names = {"brindlex.dat", "callers.log", "LASTTEN"}},
      {.what = "nor are its trailing spaces, and the file is found again by either name",
       .files = {{"brindlex.dat", Settings("\"callers \"", "\"LASTTEN . \"")},
                 {"callers", kLog},
                 {"LASTTEN", "old report"}},
       .output = Quoted(kStart + "\xFE Reading --> callers \r\n") +
                 Quoted("\xFE Writing --> LASTTEN . \r\n"),
       .after = {{"LASTTEN", kReport}},
       .names = {"brindlex.dat", "callers", "LASTTEN"}},
  };
  // Names that the system keeps for devices of its own, which DOS has not:
  // on Windows refused, and no file appears; elsewhere names like others.
  for (const char* name : {"COM5.TXT", "lpt9", "CONIN$", "conout$.log", "Com\xFD"}) {
    const std::vector<File> files = {{"brindlex.dat", Settings("callers.log", name)},
                                     {"callers.log", kLog}};
#ifdef _WIN32
    // The refusal comes after the log is read: the reading line is expected, the writing line is
    // not.
    cases.push_back({.what = name,
                     .files = files,
                     .exit_status = 255,
                     .output = Quoted(kStart) + reading_log + ErrorLine("Bad file name"),
                     .names = {"brindlex.dat", "callers.log"}});
#else
    // A literal and a char pointer cannot be added, hence std::string(name). Quoted covers the
    // name too, because of the $ in CONIN$.
    cases.push_back({.what = name,
                     .files = files,
                     .output = Quoted(kStart) + reading_log +
                               Quoted("\xFE Writing --> " + std::string(name) + "\r\n"),
                     .after = {{name, kReport}},
                     .names = {"brindlex.dat", "callers.log", name}});
#endif
  }
  for (const Case& c : cases) {
    TempDir dir;
    for (const File& file : c.files) WriteFileBytes(dir / file.name, file.content);
    if (c.folder != nullptr) std::filesystem::create_directory(dir / c.folder);
    // create_hard_link takes the existing file first and needs it there, so the files are written
    // before this step.
    if (c.hard_link != nullptr) {
      std::filesystem::create_hard_link(dir / c.link_target, dir / c.hard_link);
    }
    // Comes last, because a write after it could be refused. Removing the three write bits leaves
    // the other permissions as they were.
    if (c.read_only != nullptr) {
      std::filesystem::permissions(dir / c.read_only,
                                   std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    }
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, c.exit_status) << c.what << "\n" << result.output;
    // regex_match has to cover the whole output, so any extra byte before, between or after the
    // expected lines fails the case.
    EXPECT_TRUE(std::regex_match(result.output, std::regex(c.output))) << c.what << "\n"
                                                                       << result.output;
    for (const File& file : c.after) {
      EXPECT_EQ(ReadFileBytes(dir / file.name), file.content) << c.what << ": " << file.name;
    }
    EXPECT_EQ(NamesIn(dir.path()), c.names) << c.what;
  }
}

// With no brindlex.dat the run ends in File not found and 255. Joining the NO87 text to kStart in
// one pattern is what checks that it comes first, with its own line end.
TEST(BothSystemsEndToEnd, No87IsEchoedBeforeTheBanner) {
  TempDir dir;
  const RunResult result = RunBrindlex(dir.path(), "NO87=Coprocessor ignored");
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(std::regex_match(
      result.output,
      std::regex(Quoted("Coprocessor ignored\r\n" + kStart) + ErrorLine("File not found"))))
      << result.output;
}

}  // namespace
}  // namespace brindlex::testing
