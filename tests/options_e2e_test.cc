// SPDX-License-Identifier: MIT
// The real executable with --version, --help, --check and --preview: what
// each shows, that none of them changes a file, that they count wherever
// they stand, that an argument like an option that is none of them is
// refused, and that every other argument is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart =
    "\xFE Brindlex - last callers list generator\r\n\r\n\xFE Reading --> Brindlex.dat\r\n";

// Every entry under a directory: its kind, permissions, modification time and bytes.
struct EntryState {
  fs::file_type type;
  fs::perms perms;
  fs::file_time_type modified;
  std::string bytes;
  bool operator==(const EntryState&) const = default;
};
using Tree = std::map<std::string, EntryState>;

Tree Snapshot(const std::string& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    const bool regular = fs::is_regular_file(status);
    // A link is its target's name; it may name nothing.
    const bool link = fs::is_symlink(status);
    tree[fs::relative(entry.path(), root).string()] = {
        status.type(), status.permissions(),
        link ? fs::file_time_type() : fs::last_write_time(entry.path()),
        regular ? ReadFileBytes(entry.path().string())
        : link  ? fs::read_symlink(entry.path()).string()
                : std::string()};
  }
  return tree;
}

void CopyExampleBoard(const TempDir& dir) {
  fs::copy(SourcePath("examples/board"), dir.path(), fs::copy_options::recursive);
}

// The DOS path that the program shows for a host directory: on drive C:
// where the host has no drives.
std::string DosPath(const std::string& host) {
  std::string dos = (fs::path(host).has_root_name() ? "" : "C:") + host;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return dos;
}

// A host path as the program shows it, with the system's own separator.
std::string Shown(const std::string& host) {
  return fs::path(host).make_preferred().string();
}

// A report that a run wrote before.
const std::string kOldReport =
    std::string(60, '\xC4') + "\r\nthe last good report\r\n" + std::string(60, '\xC4') + "\r\n";

std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// A caller record with a well-formed detail line.
std::string Record(int number) {
  return "CALLER #" + std::to_string(number) + "\r\nCALLER " + std::to_string(number) +
         " called at 10:15 on 09/16/91 -- 2400 baud, node 1      \r\n   Read 3 messages\r\n";
}

TEST(OptionsEndToEnd, VersionAndHelpShowOnlyTheirText) {
  TempDir dir;
  CopyExampleBoard(dir);
  const Tree before = Snapshot(dir.path());
  const RunResult version = RunBrindlexWithArguments(dir.path(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "brindlex " BRINDLEX_VERSION "\n");
  const RunResult help = RunBrindlexWithArguments(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.output.starts_with(
      "Usage: brindlex [--check | --preview | --whole-report FILE | --help | --version]\n"))
      << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  for (const char* option :
       {"--check", "--preview", "--help", "--version", "brindlex.dat", BRINDLEX_MANUAL}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(Snapshot(dir.path()) == before) << "no file is read-written or created";
}

// Each option line of --help ("  --check    Dry run: ...", continued on the
// lines indented below it) is in the manual's OPTIONS section word for word.
TEST(OptionsEndToEnd, HelpAndManualDescribeTheOptionsAlike) {
  TempDir dir;
  const std::string help = RunBrindlexWithArguments(dir.path(), {"--help"}).output;
  std::string manual = ReadFileBytes(SourcePath("docs/brindlex.1.in"));
  const std::size_t options = manual.find("\n.SH OPTIONS\n");
  ASSERT_NE(options, std::string::npos) << "the manual has an OPTIONS section";
  manual = manual.substr(options, manual.find("\n.SH ", options + 1) - options);
  // The words of the manual's source, without requests, font changes and escapes.
  manual = std::regex_replace(manual, std::regex(R"(\n\.[A-Z]+ ?)"), "\n");
  manual = std::regex_replace(manual, std::regex(R"(\\f[BIRP])"), "");
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  manual = std::regex_replace(manual, std::regex(R"(\\\(dq)"), "\"");
  manual = std::regex_replace(manual, std::regex(R"(\s+)"), " ");

  std::map<std::string, std::string> described;
  std::string option;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, std::regex(R"(  (--[a-z-]+(?: FILE)?)(?: +(.*))?)"))) {
      option = match[1];
      described[option] = match[2];
    } else if (!option.empty() && line.starts_with("       ")) {
      std::string& text = described[option];
      text += (text.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    } else {
      option.clear();
    }
  }
  ASSERT_EQ(described.size(), 5u) << help;
  for (const auto& [name, text] : described) {
    EXPECT_NE(manual.find(name + " " + text), std::string::npos)
        << name << ": \"" << text << "\" is not in the manual's OPTIONS:\n"
        << manual;
  }
}

const std::string kRefusal =
    "Usage: brindlex [--check | --preview | --whole-report FILE | --help | --version]\nTry "
    "'brindlex --help'.\n";

#ifdef _WIN32
constexpr bool kSlashOptions = true;
#else
constexpr bool kSlashOptions = false;
#endif

// The options count wherever they stand: --help or --version anywhere wins,
// --preview includes --check, "--" ends the options, and every other
// argument that is not option-like is ignored (a node number that an event
// line passes), so a run's output and report are those of a plain run.
TEST(OptionsEndToEnd, EachOptionCountsWhereverItStands) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> acts_as;  // the arguments of the same command alone
  };
  const std::vector<std::string> run;
  const std::vector<std::string> check = {"--check"};
  const std::vector<std::string> preview = {"--preview"};
  const std::vector<std::string> help = {"--help"};
  const std::vector<std::string> version = {"--version"};
  std::vector<Case> cases = {
      {{"1"}, run},
      {{"x", "y"}, run},
      {{""}, run},
      {{"-"}, run},
      {{"check"}, run},
      {{"--"}, run},
      {{"--", "--chek"}, run},
      {{"--", "-h", "--help"}, run},
      {{"x", "--check"}, check},
      {{"--check", "extra"}, check},
      {{"--check", "--check"}, check},
      {{"--check", "--", "--help"}, check},
      {{"--preview", "--check"}, preview},
      {{"--check", "1", "--preview"}, preview},
      {{"--version", "x"}, version},
      {{"--check", "--version", "--help"}, version},
      {{"--help", "--help"}, help},
      {{"--chek", "--help"}, help},
      {{"-h", "--preview", "--help"}, help},
  };
  if (kSlashOptions) {
    cases.push_back({{"/?"}, help});
    cases.push_back({{"/x", "/?"}, help});
  } else {
    cases.push_back({{"/?"}, run});
    cases.push_back({{"/x", "--check"}, check});
  }
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " '" + argument + "'";
    // The case, then the command alone on the same board, as it was.
    TempDir dir;
    CopyExampleBoard(dir);
    RunResult results[2];
    std::string reports[2];
    for (int k = 0; k < 2; ++k) {
      results[k] = RunBrindlexWithArguments(dir.path(), k == 0 ? c.arguments : c.acts_as);
      reports[k] = FileExists(dir / "lastten.txt") ? ReadFileBytes(dir / "lastten.txt") : "none";
      fs::remove(dir / "lastten.txt");
    }
    EXPECT_EQ(results[0].exit_status, results[1].exit_status) << shown;
    EXPECT_EQ(results[0].output, results[1].output) << shown;
    EXPECT_EQ(reports[0], reports[1]) << shown;
    EXPECT_EQ(results[0].errors, "") << shown;
  }
}

// Any other argument that begins with '-' (on Windows also '/') is refused,
// whatever else stands beside it: a usage line on standard error, exit
// status 2, no banner, no file touched, even where a run would leave an
// empty report (the log holds a bad record). Until options counted anywhere,
// "-h" was an argument that the run ignored (it ran); a mistyped option
// doing the real job is what this now stops.
TEST(OptionsEndToEnd, AnOptionThatIsNoneOfThemIsRefused) {
  std::vector<std::vector<std::string>> cases = {
      {"--chek"},  {"-h"},     {"--check=1"},       {"--Version"},
      {"--he"},    {"-check"}, {"--preview-"},      {"--check", "--chek"},
      {"1", "-x"}, {"---"},    {"--preview", "-v"},
  };
  if (kSlashOptions) {
    cases.push_back({"/x"});
    cases.push_back({"/"});
    cases.push_back({"--check", "/check"});
  }
  for (const auto& arguments : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nlastten.txt\r\nBoard\r\n10\r\n");
    WriteFileBytes(dir / "callers.log", Record(1) + "CALLER #2\r\nshort\r\n");
    WriteFileBytes(dir / "lastten.txt", "the last good report\r\n");
    const Tree before = Snapshot(dir.path());
    const RunResult result = RunBrindlexWithArguments(dir.path(), arguments);
    std::string shown;
    for (const std::string& argument : arguments) shown += " '" + argument + "'";
    EXPECT_EQ(result.exit_status, 2) << shown;
    EXPECT_EQ(result.output, "") << shown;
    EXPECT_EQ(result.errors, kRefusal) << shown;
    EXPECT_TRUE(Snapshot(dir.path()) == before) << shown << ": no file is touched";
  }
}

TEST(OptionsEndToEnd, CheckShowsWhatARunWouldFind) {
  TempDir dir;
  CopyExampleBoard(dir);
  const Tree before = Snapshot(dir.path());
  const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
  EXPECT_EQ(check.exit_status, 0);
  const std::string board = DosPath(dir.path());
  // 300 records; the data end at the 0x1A in line 1187, after 1186 lines.
  EXPECT_EQ(check.output, kStart +
                              "\xFE Reading --> CALLERS.LOG\r\n"
                              "LogFile:    \"CALLERS.LOG\"\r\n"
                              "ReportFile: \"lastten.txt\"\r\n"
                              "Title:      \"Night Owl BBS, Node 1\"\r\n"
                              "MaxCallers: 10\r\n"
                              "Caller log: " +
                              board + "\\CALLERS.LOG, 300 records in 1186 lines\r\n" +
                              "Report:     " + board + "\\LASTTEN.TXT, a new file " +
                              Shown(dir / "lastten.txt") +
                              "\r\n"
                              "Report path: " +
                              Shown(dir / "lastten.txt") +
                              "\r\n"
                              "Kept:       10 entries\r\n"
                              "Newest:     ED KOWALSKI - at 21:50 on 09/11/91.\r\n");
  EXPECT_TRUE(Snapshot(dir.path()) == before) << "the report is not created";

  // A run writes the report; a check then names the existing file and changes nothing.
  ASSERT_EQ(RunBrindlex(dir.path()).exit_status, 0);
  const Tree after_run = Snapshot(dir.path());
  const RunResult again = RunBrindlexWithArguments(dir.path(), {"--check"});
  EXPECT_EQ(again.exit_status, 0);
  EXPECT_NE(
      again.output.find("\\LASTTEN.TXT, the existing file " + Shown(dir / "lastten.txt") + "\r\n"),
      std::string::npos)
      << again.output;
  EXPECT_TRUE(Snapshot(dir.path()) == after_run);
}

// The line that scripts read: the report file's host path from after the
// label to the line end, whatever its characters; none for a device.
TEST(OptionsEndToEnd, CheckPrintsTheReportsPathOnALineOfItsOwn) {
  struct Case {
    const char* folder;  // the board's folder, in the test's folder
    const char* report;  // ReportFile
    const char* path;    // the path on the line, in the board's folder; null for no line
  };
  const Case cases[] = {
      {"R&R BBS (node 1)", "lastten.txt", "lastten.txt"},
      {"100% ^fun!; it's", "LastTen.Txt", "LastTen.Txt"},
      {"board", "text\\report.text", "text/report.tex"},
      {"board", "NUL", nullptr},
      {"board", "nul.txt", nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / c.folder;
    fs::create_directories(board + "/text");
    WriteFileBytes(board + "/callers.log", "");
    WriteFileBytes(board + "/brindlex.dat",
                   std::string("callers.log\r\n") + c.report + "\r\nBoard\r\n10\r\n");
    const RunResult check = RunBrindlexWithArguments(board, {"--check"});
    EXPECT_EQ(check.exit_status, 0) << c.report << check.output;
    if (c.path == nullptr) {
      EXPECT_EQ(check.output.find("Report path:"), std::string::npos) << c.report << check.output;
    } else {
      EXPECT_NE(check.output.find("\r\nReport path: " + Shown(board + "/" + c.path) + "\r\nKept:"),
                std::string::npos)
          << c.folder << check.output;
    }
  }
}

// A run opens the report before the scan, so these fail right after the
// log's progress line; the check says that the report is the cause. The
// report, if there is one, is left as it was (a run would too).
TEST(OptionsEndToEnd, CheckFindsAReportARunCouldNotOpen) {
  struct Case {
    const char* report;  // ReportFile
    const char* message;
    bool read_only_file;    // an existing report.txt without write permission
    std::string hint = "";  // what the check says of the name, after its last line
  };
  const Case cases[] = {
      {"report.txt", "Path/File access error", true},
      {"missing\\report.txt", "Path not found", false},
      {"CALLERS.LOG", "File already open", false},
      {".\\callers.log", "File already open", false},
      {"callerlogs.txt.bak", "Bad file name", false,
       "Hint: \"callerlogs.txt.bak\" has more than 8 bytes before its point: the DOS rules put a "
       "point after the 8th (\"CALLERLO.GS\"), and its own point is then a second one. Use "
       "NAME.EXT, or on Windows the short name that `dir /x` shows.\r\n"},
      {"KYBD:", "Bad file mode", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat",
                   "callers.log\r\n" + std::string(c.report) + "\r\nBoard\r\n10\r\n");
    WriteFileBytes(dir / "callers.log", Record(1) + Record(2));
    if (c.read_only_file) {
      WriteFileBytes(dir / "report.txt", "the last good report\r\n");
      fs::permissions(dir / "report.txt",
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
    const Tree before = Snapshot(dir.path());
    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_EQ(check.exit_status, 255) << c.report;
    const std::string expected =
        kStart + "\xFE Reading --> callers.log\r\n" + ErrorLine(c.message) +
        "In the report file \"" + Escaped(c.report) +
        "\", which a run opens before it scans the caller log.\r\n" + Escaped(c.hint);
    EXPECT_TRUE(std::regex_match(check.output, std::regex(expected))) << c.report << ":\n"
                                                                      << check.output;
    EXPECT_TRUE(Snapshot(dir.path()) == before) << c.report;

    // The run itself meets the same error at the same call site: its output
    // is the check's but for the last line.
    const RunResult run = RunBrindlex(dir.path());
    EXPECT_EQ(run.exit_status, 255) << c.report;
    EXPECT_EQ(run.output, check.output.substr(0, check.output.rfind("In the report file")))
        << c.report;
  }
}

// Several thousand records and one fault: the check names the file and the
// line, counted as the scan counts them (CR LF, CR alone; LF alone is no
// line end), and what is wrong with the record.
TEST(OptionsEndToEnd, CheckNamesTheLineOfAFault) {
  struct Case {
    const char* name;
    std::string fault;    // put in place of record 4000
    const char* message;  // the error report's message
    const char* where;    // after "In <log>, "
  };
  const std::string tail = " -- 2400 baud, node 1      ";
  const Case cases[] = {
      {"short detail line", "CALLER #x\r\nSHORT CALLER\r\n", "Illegal function call",
       "line 12002: the detail line of the record that begins in line 12001 is 12 bytes long, "
       "shorter than 27 bytes."},
      {"no called at", "CALLER #x\rJOHN DOE CALLED AT 10:15 on 09/16/91" + tail + "\r",
       "Illegal function call",
       "line 12002: the detail line of the record that begins in line 12001 has no \"called "
       "at\" before its last 27 bytes."},
      {"called at in the tail", "CALLER #x\r\nJOHN DOE 10:15 on 09/16/91 called at node 1   \r\n",
       "Illegal function call",
       "line 12002: the detail line of the record that begins in line 12001 has no \"called "
       "at\" before its last 27 bytes."},
      {"LF inside lines", std::string("a\nb\r\n\n\rc\r\nCALLER #x\r\n\x00\x00\r\n", 25),
       "Illegal function call",
       "line 12004: the detail line of the record that begins in line 12003 is 0 bytes long, "
       "shorter than 27 bytes."},
      {"two markers", "CALLER #1\r\nCALLER #2\r\nJOHN DOE called at 10:15 on 09/16/91" + tail,
       "Illegal function call",
       "line 12002: the detail line of the record that begins in line 12001 is 9 bytes long, "
       "shorter than 27 bytes."},
  };
  for (const Case& c : cases) {
    std::string log;
    for (int i = 0; i < 6000; ++i) log += i == 4000 ? c.fault : Record(i);
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nlastcall.txt\r\nBoard\r\n10\r\n");
    WriteFileBytes(dir / "callers.log", log);
    WriteFileBytes(dir / "lastcall.txt", kOldReport);
    const Tree before = Snapshot(dir.path());
    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_EQ(check.exit_status, 255) << c.name;
    const std::string expected =
        kStart + "\xFE Reading --> callers.log\r\n" + ErrorLine(c.message) + "In " +
        Escaped(DosPath(dir.path()) + "\\CALLERS.LOG, " + c.where) + "\r\n";
    EXPECT_TRUE(std::regex_match(check.output, std::regex(expected)))
        << c.name << ":\n"
        << check.output.substr(kStart.size());
    EXPECT_TRUE(Snapshot(dir.path()) == before) << c.name << ": the report is kept";
  }
}

// The other places a check can fail: brindlex.dat (with its line), the
// open of the log, and a log that ends in a marker line or holds a line too
// long for text memory.
TEST(OptionsEndToEnd, CheckSaysWhereOtherFailuresHappen) {
  struct Case {
    const char* name;
    std::string settings;
    std::string log;
    const char* expected;  // after the start lines
  };
  const Case cases[] = {
      {"no brindlex.dat", "", "", "(\r\nFile not found.*\r\n)At the open of brindlex.dat.\r\n"},
      {"Unix line ends", "callers.log\nr.txt\nBoard\n10\n", "",
       "(\r\nInput past end of file.*\r\n)In .*\\\\BRINDLEX.DAT, line 1: the data end before all "
       "four fields are read. Its lines end in LF alone, which ends no line.\r\n"},
      {"three lines", "callers.log\r\nr.txt\r\nBoard\r\n", "",
       "(\r\nInput past end of file.*\r\n)In .*\\\\BRINDLEX.DAT, line 3: the data end before "
       "all four fields are read.\r\n"},
      {"bad number", "callers.log\r\nr.txt\r\nBoard\r\n40000\r\nmore\r\n", "",
       "(\r\nOverflow.*\r\n)In .*\\\\BRINDLEX.DAT, line 4.\r\n"},
      {"no log", "callers.log\r\nr.txt\r\nBoard\r\n10\r\n", "",
       "\xFE Reading --> callers.log\r\n(\r\nFile not found.*\r\n)At the open of the caller "
       "log \"callers.log\".\r\n"},
      {"marker last", "callers.log\r\nr.txt\r\nBoard\r\n10\r\n", Record(1) + "CALLER #2\r\n",
       "\xFE Reading --> callers.log\r\n(\r\nInput past end of file.*\r\n)In .*\\\\CALLERS.LOG, "
       "line 4: a marker line is the last line, without its detail line.\r\n"},
      {"long line", "callers.log\r\nr.txt\r\nBoard\r\n10\r\n",
       Record(1) + Record(2) + std::string(40000, 'x') + "\r\n",
       "\xFE Reading --> callers.log\r\n(\r\nOut of string space.*\r\n)In .*\\\\CALLERS.LOG, "
       "line 7: the line is too long to be held in text memory.\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.settings.empty()) WriteFileBytes(dir / "brindlex.dat", c.settings);
    if (!c.log.empty()) WriteFileBytes(dir / "callers.log", c.log);
    const Tree before = Snapshot(dir.path());
    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_EQ(check.exit_status, 255) << c.name;
    EXPECT_TRUE(check.output.starts_with(kStart)) << c.name;
    EXPECT_TRUE(std::regex_match(check.output.substr(std::min(kStart.size(), check.output.size())),
                                 std::regex(c.expected)))
        << c.name << ":\n"
        << check.output;
    EXPECT_TRUE(Snapshot(dir.path()) == before) << c.name;

    // A run fails with the same error report, at the same address.
    const RunResult run = RunBrindlex(dir.path());
    EXPECT_EQ(run.exit_status, 255) << c.name;
    const std::size_t last_line = check.output.rfind("\r\n", check.output.size() - 3);
    ASSERT_NE(last_line, std::string::npos) << c.name;
    EXPECT_EQ(run.output, check.output.substr(0, last_line + 2)) << c.name;
  }
}

// A record whose detail line has the caller's name and ends in `tail`
// (27 bytes, which the entry drops, for a well-formed one).
std::string Caller(int number, const std::string& name,
                   const std::string& tail = " -- 2400 baud, node 1      ") {
  return "CALLER #" + std::to_string(number) + "\r\n" + name + " called at 10:15 on 09/16/91" +
         tail + "\r\n";
}

// The text as UTF-16 (little-endian) of its bytes as characters.
std::string Utf16(const std::string& text) {
  std::string wide;
  for (const char c : text) wide += std::string{c, '\0'};
  return wide;
}

// Each warning of --check, shown by a board that gives it (exit status 1)
// and by a board near it that gives none (exit status 0). The normal run
// of either board is what it was: a warning changes nothing a run does.
TEST(OptionsEndToEnd, CheckWarnsAboutSuspiciousBoards) {
  struct Case {
    const char* what;
    std::string settings;
    std::string log;
    // The warning lines after "Warning: " and where (<log> for the log's DOS
    // path); none: the board is clean.
    std::vector<std::string> warnings;
    std::string log_name = "callers.log";
    // The exit status when it is not that of the warnings alone.
    int status = -1;
    std::optional<std::string> report = std::nullopt;  // r.txt before the check
  };
  const std::string settings = "callers.log\r\nr.txt\r\n\"Board\"\r\n10\r\n";
  const std::string log = "Log started\r\n" + Caller(1, "ANN") + Caller(2, "BOB");
  const std::string rule = std::string(60, '\xC4') + "\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  std::vector<Case> cases = {
      {"an unquoted comma in the title",
       "callers.log\r\nr.txt\r\nNight Owl BBS, Node 1\r\n10\r\n",
       log,
       {"brindlex.dat: MaxCallers is 0, so no caller is kept (a comma in a title without "
        "quotation marks is the likely cause)."}},
      {"the title quoted", "callers.log\r\nr.txt\r\n\"Night Owl BBS, Node 1\"\r\n10\r\n", log, {}},
      {"a negative MaxCallers",
       "callers.log\r\nr.txt\r\nBoard\r\n-3\r\n",
       log,
       {"brindlex.dat: MaxCallers is -3, so no caller is kept (a comma in a title without "
        "quotation marks is the likely cause)."}},
      {"MaxCallers 1", "callers.log\r\nr.txt\r\nBoard\r\n1\r\n", log, {}},
      {"MaxCallers 25",
       "callers.log\r\nr.txt\r\nBoard\r\n25\r\n",
       log,
       {"brindlex.dat: MaxCallers is 25, above 20, so 10 callers are kept, not 25."}},
      {"MaxCallers 20", "callers.log\r\nr.txt\r\nBoard\r\n20\r\n", log, {}},
      {"a byte-order mark",
       bom + "c.log\r\nr.txt\r\nBoard\r\n10\r\n",
       log,
       {"brindlex.dat, line 1: it begins with a UTF-8 byte-order mark (EF BB BF), which "
        "becomes part of the caller log's name."},
       bom + "c.log",
#ifdef _WIN32
       // The name from brindlex.dat is code page 437 ("\u2229\u2557\u2510c.log"),
       // which a test's narrow file name cannot spell: the log is not found.
       255
#endif
      },
      {"a UTF-8 title",
       "callers.log\r\nr.txt\r\n\"Zo\xC3\xAB's Board\"\r\n10\r\n",
       log,
       {"brindlex.dat: the title holds UTF-8, which callers see as code page 437 (\"Zo\xC3\xAB's "
        "Board\")."}},
      {"a code page 437 title", "callers.log\r\nr.txt\r\n\"Zo\x89's Board\"\r\n10\r\n", log, {}},
      {"a report as the log",
       settings,
       rule + "           Board - last 1 callers\r\n" + rule + "              ANN - at 10:15.\r\n" +
           rule,
       {"<log>, line 1: it begins as a report of this program does; the first two lines of "
        "brindlex.dat, the caller log and the report, may be swapped.",
        "<log>: 5 lines but no caller record (no line begins with \"CALLER #\"): perhaps a "
        "log in another board's layout."}},
      {"another board's layout",
       settings,
       "Caller: ANN at 10:15\r\nCaller: BOB at 10:20\r\n",
       {"<log>: 2 lines but no caller record (no line begins with \"CALLER #\"): perhaps a "
        "log in another board's layout."}},
      {"LF line ends",
       settings,
       "Log started\nCALLER #1\nANN called at 10:15 on 09/16/91\n",
       {"<log>: 1 line but no caller record (no line begins with \"CALLER #\"): its lines end in "
        "LF alone, which ends no line."}},
      {"an empty log", settings, "", {}},
      {"records after the 0x1A",
       settings,
       Caller(1, "ANN") + "\x1A" + Caller(2, "BOB") + "junk\r\n" + Caller(3, "CY"),
       {"<log>, line 3: a marker line after the 0x1A that ends the log's data: no run reads it "
        "(2 times; the first in this line)."}},
      {"other bytes after the 0x1A", settings, Caller(1, "ANN") + "\x1A" + "junk\r\n", {}},
      {"a short tail",
       settings,
       "Log\r\n" + Caller(1, "TOM", " -- node 1") + Caller(2, "ANN") +
           Caller(3, "BOB", " --- 2400 baud, node 1      "),
       {"<log>, line 3: the time part \"TOM called at\" does not read as \"at HH:MM on "
        "MM/DD/YY\" (the detail line does not end in the 27 bytes a run drops) (2 times; the "
        "first in this line)."}},
      {"a UTF-8 entry",
       settings,
       Caller(1, "ANN") + Caller(2, "ZO\xC3\x8B \xC3\x85STR\xC3\x96M") + Caller(3, "\xC3\x85SA"),
       {"<log>, line 4: the entry holds UTF-8, which callers see as code page 437 (\"ZO\xC3\x8B "
        "\xC3\x85STR\xC3\x96M - at 10:15 on 09/16/91\") (2 times; the first in this line)."}},
      {"a code page 437 entry", settings, Caller(1, "ZO\xD3 \x8FSTR\x99M"), {}},
      {"a byte-order mark before the first caller",
       settings,
       bom + Caller(1, "ANN") + Caller(2, "BOB"),
       {"<log>, line 1: it begins with a UTF-8 byte-order mark (EF BB BF), so its first line is "
        "no marker line and a run drops the first caller; save it without the mark."}},
      {"a byte-order mark before other lines",
       settings,
       bom + log,
       {"<log>, line 1: it begins with a UTF-8 byte-order mark (EF BB BF), which a run reads as "
        "part of its first line; save it without the mark."}},
      {"a UTF-16 brindlex.dat",
       Utf16(settings),
       log,
       {"brindlex.dat: it looks like UTF-16 (a NUL after every other byte), which is not the "
        "text a run reads; save it in code page 437 or ASCII (in Notepad: Save As, Encoding "
        "ANSI)."}},
      {"a UTF-16 brindlex.dat with its byte-order mark",
       "\xFF\xFE" + Utf16(settings),
       log,
       {"brindlex.dat: it looks like UTF-16 (a NUL after every other byte), which is not the "
        "text a run reads; save it in code page 437 or ASCII (in Notepad: Save As, Encoding "
        "ANSI)."},
       "callers.log",
       255},
      {"a UTF-16 caller log",
       settings,
       Utf16(log),
       {"<log>: it looks like UTF-16 (a NUL after every other byte), which is not the text a run "
        "reads; save it in code page 437 or ASCII.",
        "<log>: 6 lines but no caller record (no line begins with \"CALLER #\"): perhaps a log in "
        "another board's layout."}},
      {"a report that is no report",
       settings,
       log,
       {"<dir>\\R.TXT: it exists and is no report of this program (it does not begin with the "
        "report's rule line), and the guard lets a run write over it; name another report file "
        "unless it may go."},
       "callers.log",
       -1,
       "my own notes\r\n"},
      {"an empty report", settings, log, {}, "callers.log", -1, ""},
      {"a report of ours", settings, log, {}, "callers.log", -1, rule + "old\r\n" + rule},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", c.settings);
    WriteFileBytes(dir / c.log_name, c.log);
    if (c.report) WriteFileBytes(dir / "r.txt", *c.report);
    const Tree before = Snapshot(dir.path());
    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_TRUE(Snapshot(dir.path()) == before) << c.what;
    const int status = c.status != -1 ? c.status : c.warnings.empty() ? 0 : 1;
    EXPECT_EQ(check.exit_status, status) << c.what << ":\n" << check.output;
    std::string expected;
    for (std::string line : c.warnings) {
      const std::size_t at = line.find("<log>");
      if (at != std::string::npos) line.replace(at, 5, DosPath(dir.path()) + "\\CALLERS.LOG");
      if (line.starts_with("<dir>")) line.replace(0, 5, DosPath(dir.path()));
      expected += "Warning: " + line + "\r\n";
    }
    const std::size_t first = check.output.find("\r\nWarning: ");
    const std::string shown = first == std::string::npos ? "" : check.output.substr(first + 2);
    EXPECT_EQ(shown, expected) << c.what;
    EXPECT_TRUE(check.output.ends_with("\r\n" + expected)) << c.what;
  }
}

// After a name's failure --check says which rule refused it, and for a
// name that the 8.3 rules changed what they made of it; the exit status and
// the error stay what they were.
TEST(OptionsEndToEnd, CheckExplainsWhatTheNameRulesDidWithAName) {
  const std::string use = " Use NAME.EXT, or on Windows the short name that `dir /x` shows.";
  struct Case {
    std::string log;
    std::string report;
    int status;
    std::string error;  // the error's message, or none
    std::vector<std::string> hints;
  };
  std::vector<Case> cases = {
      {"callers.log", "lastten.txt", 0, "", {}},
      {"callers.log",
       "lastcallers.txt",
       255,
       "Bad file name",
       {"\"lastcallers.txt\" has more than 8 bytes before its point: the DOS rules put a point "
        "after the 8th (\"LASTCALL.ERS\"), and its own point is then a second one." +
        use}},
      {"callers.log",
       "LASTCALLERS",
       0,
       "",
       {"\"LASTCALLERS\" has more than 8 bytes before its point: the DOS rules make it "
        "\"LASTCALL.ERS\"." +
        use}},
      {"callers.log",
       "calls.text",
       0,
       "",
       {"\"calls.text\" has more than 3 bytes after its point: the DOS rules make it "
        "\"CALLS.TEX\"." +
        use}},
      {"callers.log",
       "last.ten.txt",
       255,
       "Bad file name",
       {"\"last.ten.txt\" holds a second point; a DOS name holds at most one, with at most 8 "
        "bytes before it and 3 after it." +
        use}},
      {"callers.log",
       "last+ten.txt",
       255,
       "Bad file name",
       {"\"last+ten.txt\" holds the byte 0x2B (\"+\"), which no DOS name may hold (nor any byte "
        "below 0x20, nor any of \" + , : ; < = > [ ] |)."}},
      {"callers.log",
       "*.txt",
       255,
       "Bad file name",
       {"\"*.txt\" holds a wildcard (\"*\" or \"?\"); a run opens one file, named in full."}},
      {"callers.log",
       "\\..\\lastten.txt",
       255,
       "Bad file name",
       {"\"\\..\\lastten.txt\" goes above the root of its drive with \"..\"."}},
      {"callers.log",
       "\" .\"",
       255,
       "Bad file name",
       {"nothing is left of \" .\" once its trailing points and spaces are dropped, as DOS "
        "drops them."}},
#ifndef _WIN32  // Windows gives a short name (WindowsEndToEnd tells it)
      {"My BBS & Co\\callers.log",
       "lastten.txt",
       255,
       "Path not found",
       {"the folder \"My BBS & Co\" has more than 8 bytes before its point: the DOS rules make "
        "it \"MY BBS &. CO\"." +
        use}},
#else
      {"callers.log",
       "COM5.TXT",
       255,
       "Bad file name",
       {"the system keeps the name \"COM5.TXT\" for a device of its own, so no file of that "
        "name is made; choose another name."}},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "My BBS & Co");
    WriteFileBytes(dir / "brindlex.dat", c.log + "\r\n" + c.report + "\r\nBoard\r\n10\r\n");
    WriteFileBytes(dir / "callers.log", Record(1));
    WriteFileBytes((fs::path(dir.path()) / "My BBS & Co" / "callers.log").string(), Record(1));
    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_EQ(check.exit_status, c.status) << c.report << ":\n" << check.output;
    if (!c.error.empty()) {
      EXPECT_TRUE(std::regex_search(check.output, std::regex(ErrorLine(c.error))))
          << c.report << ":\n"
          << check.output;
    }
    std::string expected;
    for (const std::string& hint : c.hints) expected += "Hint: " + hint + "\r\n";
    const std::size_t first = check.output.find("\r\nHint: ");
    EXPECT_EQ(first == std::string::npos ? "" : check.output.substr(first + 2), expected)
        << c.report;
  }
}

// A path past 129 bytes is told with its length, and the current
// directory's part of it.
TEST(OptionsEndToEnd, CheckTellsTheLengthOfAPathTooLong) {
  TempDir dir;
  const fs::path deep = dir / std::string(130, 'd');
  fs::create_directory(deep);
  const RunResult check = RunBrindlexWithArguments(deep.string(), {"--check"});
  EXPECT_EQ(check.exit_status, 255);
  const std::size_t directory = DosPath(deep.string()).size() + 1;
  EXPECT_TRUE(check.output.ends_with(
      "At the open of brindlex.dat.\r\nHint: its full DOS path would be " +
      std::to_string(directory + 12) +
      " bytes long, and a DOS path holds at most 129; the drive and its current directory take " +
      std::to_string(directory) + " of them.\r\n"))
      << check.output;
}

// A report of the example board (ASCII and the rule's 0xC4), or the
// console's text (0xFE), as callers see it: 0xC4 is U+2500 in UTF-8, 0xFE
// U+25A0, and each CR LF the line end given.
std::string AsCallersSeeIt(const std::string& report, const std::string& line_end) {
  std::string text;
  for (std::size_t at = 0; at < report.size(); ++at) {
    if (report.compare(at, 2, "\r\n") == 0) {
      text += line_end;
      ++at;
    } else if (report[at] == '\xC4') {
      text += "\xE2\x94\x80";
    } else if (report[at] == '\xFE') {
      text += "\xE2\x96\xA0";
    } else {
      EXPECT_LT(static_cast<unsigned char>(report[at]), 0x80) << "at " << at;
      text += report[at];
    }
  }
  return text;
}

#ifdef _WIN32
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif

// Whether the bytes are UTF-8 throughout: each character in its shortest
// form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > bytes.size()) return false;
    std::uint32_t code = lead;
    if (length > 1) code &= 0x7Fu >> length;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    at += length;
  }
  return true;
}

// --preview is --check, then the very report a run writes; redirected, all
// of it is UTF-8 with the system's line ends. It touches nothing, and its
// exit status is the check's.
TEST(OptionsEndToEnd, PreviewShowsTheReportARunWrites) {
  TempDir dir;
  CopyExampleBoard(dir);
  // An old report, so that the check's lines are the same before and after the run.
  WriteFileBytes(dir / "lastten.txt", kOldReport);
  const Tree before = Snapshot(dir.path());
  const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
  const RunResult preview = RunBrindlexWithArguments(dir.path(), {"--preview"});
  EXPECT_TRUE(Snapshot(dir.path()) == before) << "nothing is touched";
  ASSERT_EQ(RunBrindlex(dir.path()).exit_status, 0);
  const std::string report = ReadFileBytes(dir / "lastten.txt");
  EXPECT_EQ(preview.exit_status, 0);
  EXPECT_EQ(preview.output, AsCallersSeeIt(check.output + report, kLineEnd));
  EXPECT_TRUE(IsUtf8(preview.output)) << preview.output;
  EXPECT_EQ(preview.output.find('\r') == std::string::npos, kLineEnd == "\n");
  EXPECT_TRUE(check.output.starts_with(kStart)) << "--check's own output stays as it was";

  // With a warning: the check's status, then the report all the same.
  WriteFileBytes(dir / "brindlex.dat", "CALLERS.LOG\r\nlastten.txt\r\n\"Night Owl BBS\"\r\n25\r\n");
  const RunResult warned = RunBrindlexWithArguments(dir.path(), {"--preview"});
  EXPECT_EQ(warned.exit_status, 1);
  ASSERT_EQ(RunBrindlex(dir.path()).exit_status, 0);
  EXPECT_TRUE(warned.output.ends_with(AsCallersSeeIt(
      "10 callers are kept, not 25.\r\n" + ReadFileBytes(dir / "lastten.txt"), kLineEnd)))
      << warned.output;

  // After an error, no report: the check's account alone, in UTF-8 too.
  WriteFileBytes(dir / "brindlex.dat", "missing.log\r\nlastten.txt\r\nBoard\r\n10\r\n");
  const RunResult failed = RunBrindlexWithArguments(dir.path(), {"--preview"});
  EXPECT_EQ(failed.exit_status, 255);
  EXPECT_EQ(failed.output,
            AsCallersSeeIt(RunBrindlexWithArguments(dir.path(), {"--check"}).output, kLineEnd));
}

}  // namespace
}  // namespace brindlex::testing
