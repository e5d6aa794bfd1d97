// The real executable with --version, --help and --check: what each shows,
// that none of them changes a file, and that every other argument is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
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
  EXPECT_TRUE(help.output.starts_with("Usage: brindlex [--check | --help | --version]\n"))
      << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  for (const char* option : {"--check", "--help", "--version", "brindlex.dat", BRINDLEX_MANUAL}) {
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
    if (std::regex_match(line, match, std::regex(R"(  (--[a-z]+) +(.*))"))) {
      option = match[1];
      described[option] = match[2];
    } else if (!option.empty() && line.starts_with("       ")) {
      described[option] += " " + line.substr(line.find_first_not_of(' '));
    } else {
      option.clear();
    }
  }
  ASSERT_EQ(described.size(), 3u) << help;
  for (const auto& [name, text] : described) {
    EXPECT_NE(manual.find(name + " " + text), std::string::npos)
        << name << ": \"" << text << "\" is not in the manual's OPTIONS:\n"
        << manual;
  }
}

TEST(OptionsEndToEnd, OtherArgumentsAreIgnored) {
  TempDir plain;
  CopyExampleBoard(plain);
  const RunResult expected = RunBrindlex(plain.path());
  ASSERT_EQ(expected.exit_status, 0);
  const std::string report = ReadFileBytes(plain / "lastten.txt");
  ASSERT_FALSE(report.empty());
  const std::vector<std::vector<std::string>> cases = {{"--version", "x"},
                                                       {"x", "--check"},
                                                       {"--help", "--help"},
                                                       {"--Version"},
                                                       {"-h"},
                                                       {"--check=1"},
                                                       {"check"},
                                                       {""},
                                                       {"-"},
                                                       {"--"}};
  for (const auto& arguments : cases) {
    TempDir dir;
    CopyExampleBoard(dir);
    const RunResult result = RunBrindlexWithArguments(dir.path(), arguments);
    const std::string shown = arguments.front() + (arguments.size() > 1 ? " ..." : "");
    EXPECT_EQ(result.exit_status, 0) << shown;
    EXPECT_EQ(result.output, expected.output) << shown;
    EXPECT_EQ(ReadFileBytes(dir / "lastten.txt"), report) << shown;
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
    bool read_only_file;  // an existing report.txt without write permission
  };
  const Case cases[] = {
      {"report.txt", "Path/File access error", true},
      {"missing\\report.txt", "Path not found", false},
      {"CALLERS.LOG", "File already open", false},
      {".\\callers.log", "File already open", false},
      {"callerlogs.txt.bak", "Bad file name", false},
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
    const std::string expected = kStart + "\xFE Reading --> callers.log\r\n" +
                                 ErrorLine(c.message) + "In the report file \"" +
                                 Escaped(c.report) +
                                 "\", which a run opens before it scans the caller log.\r\n";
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
    WriteFileBytes(dir / "lastcall.txt", "the last good report\r\n");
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

}  // namespace
}  // namespace brindlex::testing
