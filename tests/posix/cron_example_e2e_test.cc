// SPDX-License-Identifier: MIT
// The cron example, examples/cron/brindlex-event.sh, with the real executable:
// it publishes the file that `brindlex --check` names, whatever the names of
// the folders and files, and after a failed run says what --check finds and
// publishes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

namespace fs = std::filesystem;

struct ScriptResult {
  int exit_status = -1;
  std::string output;  // standard output and standard error
};

// The word in single quotes, for sh.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How a run of the script goes.
struct ScriptRun {
  std::string start = "";  // where it starts; "" for the test's own folder
  std::string limit = "";  // a ulimit, or ""
  // When set, brindlex is a wrapper of the test's own: it runs the real
  // program, then this shell text with the program's exit status in
  // $status, the arguments in "$@" and its own folder in $tools; it ends
  // with $status.
  std::string after = "";
  std::string environment = "";  // assignments put before the command
  const char* user = nullptr;    // a uid to run as (through setpriv), else the test's own
};

// Runs the script with the built brindlex named by BRINDLEX, so that the
// script's PATH of system folders finds only the system's tools.
ScriptResult RunScript(const std::vector<std::string>& arguments, const ScriptRun& how = {}) {
  TempDir tools;
  std::string program = ProgramFolder() + "/brindlex";
  if (!how.after.empty()) {
    WriteFileBytes(tools / "brindlex", "#!/bin/sh\ntools=" + Quoted(tools.path()) + "\n" +
                                           Quoted(program) + " \"$@\"\nstatus=$?\n" + how.after +
                                           "\nexit $status\n");
    fs::permissions(tools / "brindlex", fs::perms::all);
    fs::permissions(tools.path(), fs::perms::all | fs::perms::sticky_bit);
    program = tools / "brindlex";
  }
  std::string command = how.start.empty() ? "" : "cd " + Quoted(how.start) + " && ";
  if (!how.limit.empty()) command += "ulimit " + how.limit + " && ";
  if (how.user != nullptr) {
    command +=
        std::string("setpriv --reuid ") + how.user + " --regid " + how.user + " --clear-groups ";
  }
  command += "env BRINDLEX=" + Quoted(program) + " " + how.environment + " sh " +
             Quoted(SourcePath("examples/cron/brindlex-event.sh"));
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " </dev/null 2>&1";
  ScriptResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, got);
  }
  const int status = pclose(pipe);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What the test's wrapper does after a --check that found no fault: end with
// status 1, as a check with warnings ends.
constexpr const char* kCheckWarns = "[ \"$*\" = --check ] && [ $status -eq 0 ] && status=1";

std::string Settings(const std::string& report) {
  return "CALLERS.LOG\r\n" + report + "\r\n\"Night Owl BBS, Node 1\"\r\n10\r\n";
}

// The example board with the given brindlex.dat.
void WriteBoard(const std::string& board, const std::string& settings) {
  fs::create_directories(board);
  fs::copy_file(SourcePath("examples/board/callers.log"), board + "/callers.log");
  WriteFileBytes(board + "/brindlex.dat", settings);
}

// The date of a failure message, which says when the run failed.
std::string WithoutDate(const std::string& output) {
  return std::regex_replace(output, std::regex(" at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"),
                            " at DATE");
}

TEST(CronExampleEndToEnd, PublishesTheFileBrindlexWrote) {
  struct Case {
    std::string settings;                // brindlex.dat
    std::vector<std::string> arguments;  // after the board directory; the last is the copy
    const char* written;                 // the file brindlex writes, in the board
  };
  const Case cases[] = {
      {Settings("LASTCALL.TXT"), {"lastcall.txt", "PUBLISHED"}, "LASTCALL.TXT"},
      {Settings("LASTCALL.TXT"), {"PUBLISHED"}, "LASTCALL.TXT"},
      {Settings("lastcall.txt"), {"LastCall.Txt", "PUBLISHED"}, "lastcall.txt"},
      {Settings("text\\LastCallers"), {"TEXT/LASTCALL.ERS", "PUBLISHED"}, "Text/LastCall.ers"},
      {Settings(".\\Text\\..\\text\\report.text"), {"PUBLISHED"}, "Text/report.tex"},
      {Settings("  \"LastCall.Txt\"  "), {"lastcall.txt", "PUBLISHED"}, "LastCall.Txt"},
      // The forms of brindlex.dat that only brindlex itself reads in full: one
      // line, NUL bytes, CR alone as the line end, the data ending at 0x1A.
      {"CALLERS.LOG,lastten.txt,\"Night Owl BBS, Node 1\",10", {"PUBLISHED"}, "lastten.txt"},
      {"CALLERS.LOG,lastten.txt,\"Night Owl BBS, Node 1\",10\r\n", {"PUBLISHED"}, "lastten.txt"},
      {std::string("CALLERS.LOG\r\nlast\0ten.txt\r\nBoard\r\n10\r\n", 36),
       {"PUBLISHED"},
       "lastten.txt"},
      {"CALLERS.LOG\rlastten.txt\rBoard\r10\r", {"PUBLISHED"}, "lastten.txt"},
      {"CALLERS.LOG,lastten.txt,Board,10\x1A,other.txt\r\n", {"PUBLISHED"}, "lastten.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, c.settings);
    fs::create_directories(board + "/Text");
    std::vector<std::string> arguments = {board};
    for (const std::string& argument : c.arguments) {
      arguments.push_back(argument == "PUBLISHED" ? dir / "published.txt" : argument);
    }
    // A check that ends with warnings (status 1) names the report all the same.
    for (const bool warnings : {false, true}) {
      fs::remove(dir / "published.txt");
      const ScriptResult result = RunScript(arguments, {.after = warnings ? kCheckWarns : ""});
      const std::string warned =
          warnings ? "brindlex --check in " + board +
                         " warns; the report was published: mend what the warnings name\n"
                   : "";
      EXPECT_EQ(result.exit_status, warnings ? 1 : 0) << c.settings << ": " << result.output;
      EXPECT_EQ(result.output, warned) << c.settings;
      const std::string written = ReadFileBytes(board + "/" + c.written);
      EXPECT_FALSE(written.empty()) << c.settings;
      EXPECT_EQ(ReadFileBytes(dir / "published.txt"), written) << c.settings;
      // The copy is renamed into place: nothing else is left beside it.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
      EXPECT_TRUE(fs::is_regular_file(board + "/brindlex-event.lock"));
    }
  }
}

// A relative published copy is a place seen from where the script was
// started, as for any command; the board directory is only where brindlex
// runs.
TEST(CronExampleEndToEnd, ARelativePublishedCopyIsFromWhereItWasStarted) {
  TempDir dir;
  const std::string board = dir / "board";
  WriteBoard(board, Settings("LASTCALL.TXT"));
  const std::string start = dir / "start";
  fs::create_directories(start + "/bulletin");
  const ScriptResult result = RunScript({"../board", "bulletin/lastcall.txt"}, {.start = start});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  const std::string written = ReadFileBytes(board + "/LASTCALL.TXT");
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(ReadFileBytes(start + "/bulletin/lastcall.txt"), written);
  EXPECT_FALSE(fs::exists(board + "/bulletin"));
}

// The example log, without the 0x1A that ends its data, and `more`.
std::string ExampleLogWith(const std::string& more) {
  std::string log = ReadFileBytes(SourcePath("examples/board/callers.log"));
  return log.substr(0, log.find('\x1A')) + more;
}

// Where the script keeps the last good copy, and where it publishes: the
// report only when it is whole and its list is not empty for a reason that
// --check warns about.
TEST(CronExampleEndToEnd, PublishesOnlyAWholeReport) {
  const std::string detail =
      "LINDA MCALLISTER called at 07:22 on 09/01/91 -- 9600 baud, node 2      \r\n";
  const std::string kept_none =
      "brindlex wrote REAL/LASTCALL.TXT, but brindlex --check in BOARD warns and keeps no caller, "
      "so nothing was published and the last good copy stays: mend what the warnings name, or "
      "set BRINDLEX_PUBLISH_EMPTY=yes to publish the empty list\n";
  const std::string warned =
      "brindlex --check in BOARD warns; the report was published: mend what the warnings name\n";
  const std::string comma =
      "Warning: brindlex.dat: MaxCallers is 0, so no caller is kept (a comma "
      "in a title without quotation marks is the likely cause).\n";
  struct Case {
    const char* name;
    std::string settings;                // brindlex.dat
    std::string log;                     // the caller log; "" for the example's
    std::vector<std::string> arguments;  // DIR/... in the test's folder, BOARD the board
    ScriptRun how;
    int status;
    std::string message;  // with BOARD for the board directory as given, REAL as it is
    bool publishes;       // else the last good copy stays
    bool locked = false;  // another run holds the board's lock
  };
  const std::string settings = Settings("LASTCALL.TXT");
  const Case cases[] = {
      {"another report named",
       settings,
       "",
       {"BOARD", "lastten.txt", "DIR/published.txt"},
       {},
       1,
       "brindlex wrote REAL/LASTCALL.TXT, not lastten.txt; nothing was published\n",
       false},
      {"a device",
       Settings("nul.txt"),
       "",
       {"BOARD", "DIR/published.txt"},
       {},
       1,
       "brindlex ran in BOARD, but its report is a device, which is not copied: name a file as "
       "the report in brindlex.dat; nothing was published\n",
       false},
      {"a directory as the copy",
       settings,
       "",
       {"BOARD", "DIR/shelf"},
       {},
       1,
       "brindlex-event.sh: the published copy DIR/shelf is a directory: name the file to "
       "publish, such as DIR/shelf/lastten.txt; nothing was done\n",
       false},
      {"no board directory",
       settings,
       "",
       {"DIR/none", "DIR/published.txt"},
       {},
       2,
       "brindlex-event.sh: DIR/none is no directory: give the board's directory, the one that "
       "holds brindlex.dat\n",
       false},
      {"MaxCallers 0 from a comma",
       "CALLERS.LOG,LASTCALL.TXT,Night Owl BBS, Node 1,10\r\n",
       "",
       {"BOARD", "DIR/published.txt"},
       {},
       1,
       comma + kept_none,
       false},
      {"MaxCallers below 0",
       "CALLERS.LOG\r\nLASTCALL.TXT\r\nBoard\r\n-3\r\n",
       "",
       {"BOARD", "DIR/published.txt"},
       {},
       1,
       "Warning: brindlex.dat: MaxCallers is -3, so no caller is kept (a comma in a title "
       "without quotation marks is the likely cause).\n" +
           kept_none,
       false},
      {"a log of LF line ends",
       settings,
       "Caller log\nCALLER #1  node 1\n" + detail.substr(0, detail.size() - 2) + "\n",
       {"BOARD", "DIR/published.txt"},
       {},
       1,
       "Warning: DOS\\CALLERS.LOG: 1 line but no caller record (no line begins with \"CALLER "
       "#\"): its lines end in LF alone, which ends no line.\n" +
           kept_none,
       false},
      {"an empty list published all the same",
       "CALLERS.LOG,LASTCALL.TXT,Night Owl BBS, Node 1\r\n",
       "",
       {"BOARD", "DIR/published.txt"},
       {.environment = "BRINDLEX_PUBLISH_EMPTY=yes"},
       1,
       comma + warned,
       true},
      {"another warning",
       "CALLERS.LOG\r\nLASTCALL.TXT\r\nCaf\xC3\xA9\r\n10\r\n",
       "",
       {"BOARD", "DIR/published.txt"},
       {},
       1,
       "Warning: brindlex.dat: the title holds UTF-8, which callers see as code page 437 "
       "(\"Caf\xE2\x94\x9C\xE2\x8C\x90\").\n" +
           warned,
       true},
      {"a report cut by a run outside the script",
       settings,
       "",
       {"BOARD", "DIR/published.txt"},
       {.after = "[ $# -eq 0 ] && truncate -s 300 LASTCALL.TXT"},
       1,
       "brindlex wrote REAL/LASTCALL.TXT, but it could not be published as DIR/published.txt: "
       "its copy was not a whole report (it does not end with the rule line and its CR LF, as a "
       "report cut short does): a run outside this script may have been rewriting the report, or "
       "it is no report of this program's; the last good copy stays, and the next run publishes "
       "again\n",
       false},
      {"a record finished before the second try",
       settings,
       ExampleLogWith("CALLER #1042  node 2\r\n"),
       {"BOARD", "DIR/published.txt"},
       {.after = "[ $# -eq 0 ] && [ ! -e \"$tools/once\" ] && : >\"$tools/once\" && printf '" +
                 detail.substr(0, detail.size() - 2) + "\\r\\n' >>callers.log"},
       0,
       "",
       true},
      {"another run holding the board",
       settings,
       "",
       {"BOARD", "DIR/published.txt"},
       {.environment = "BRINDLEX_LOCK_WAIT=0"},
       1,
       "brindlex-event.sh: another run for BOARD has held BOARD/brindlex-event.lock for 0 "
       "seconds; nothing was done. If it hangs (a caller log that never ends, such as a FIFO "
       "without a writer), stop it.\n",
       false,
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, c.settings);
    if (!c.log.empty()) WriteFileBytes(board + "/callers.log", c.log);
    WriteFileBytes(dir / "published.txt", "the last good copy\r\n");
    fs::create_directory(dir / "shelf");
    std::string dos = "C:" + fs::canonical(board).string();
    for (char& k : dos) k = k == '/' ? '\\' : static_cast<char>(std::toupper(k));
    const auto filled = [&](const std::string& text) {
      return WithWords(text, {{"REAL", fs::canonical(board).string()},
                              {"BOARD", board},
                              {"DIR", dir.path()},
                              {"DOS", dos}});
    };
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(filled(argument));
    // Held as flock(1) holds it, for as long as the test keeps it open.
    const int lock = open((board + "/brindlex-event.lock").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    if (c.locked) {
      ASSERT_EQ(flock(lock, LOCK_EX), 0);
    }
    const ScriptResult result = RunScript(arguments, c.how);
    close(lock);
    EXPECT_EQ(result.exit_status, c.status) << c.name << ": " << result.output;
    EXPECT_EQ(result.output, filled(c.message)) << c.name;
    EXPECT_EQ(ReadFileBytes(dir / "published.txt"),
              c.publishes ? ReadFileBytes(board + "/LASTCALL.TXT") : "the last good copy\r\n")
        << c.name;
    if (c.locked) {
      EXPECT_FALSE(fs::exists(board + "/LASTCALL.TXT")) << "no run: " << c.name;
    }
    EXPECT_TRUE(fs::is_empty(dir / "shelf")) << c.name;
    // No copy is left beside the published one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << c.name;
  }
}

// After a failed run the script shows the run's console, then what --check
// finds: the place and what is wrong, or, when --check finds no error, its
// findings; the published copy stays as it was. A run that fails in the
// log's last record is tried once more, and only the second failure shown.
TEST(CronExampleEndToEnd, AFailedRunSaysWhatCheckFinds) {
  TempDir dir;
  const std::string board = dir / "board";
  WriteBoard(board, "CALLERS.LOG,lastten.txt,\"Night Owl BBS, Node 1\",10");
  WriteFileBytes(board + "/callers.log", "CALLER #1\r\nTOM\r\n");
  WriteFileBytes(dir / "published.txt", "the last good copy\r\n");
  const ScriptResult result = RunScript({board, dir / "published.txt"});
  EXPECT_EQ(result.exit_status, 255) << result.output;
  std::string dos_board = "C:" + fs::canonical(board).string();
  for (char& c : dos_board) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  const std::regex address("address [0-9A-F]{4}:[0-9A-F]{4}");
  EXPECT_EQ(std::regex_replace(WithoutDate(result.output), address, "address SEG:OFF"),
            "brindlex failed in " + board +
                " (exit status 255) at DATE, on the second try, 2 s after the first, in case the "
                "board was still writing the log's last record:\n"
                "■ Brindlex - last callers list generator\n"
                "\n"
                "■ Reading --> Brindlex.dat\n"
                "■ Reading --> CALLERS.LOG\n"
                "\n"
                "Illegal function call in module BRINDLEX at address SEG:OFF\n"
                "brindlex --check in " +
                board +
                " (exit status 255):\n"
                "In " +
                dos_board +
                "\\CALLERS.LOG, line 2: the detail line of the record that begins in line 1 is 3 "
                "bytes long, shorter than 27 bytes.\n"
                "Nothing was published.\n");
  EXPECT_EQ(ReadFileBytes(dir / "published.txt"), "the last good copy\r\n");

  // A run that finds the disk full: --check cannot know, and shows what it
  // finds.
  fs::copy_file(SourcePath("examples/board/callers.log"), board + "/callers.log",
                fs::copy_options::overwrite_existing);
  const ScriptResult full = RunScript({board, dir / "published.txt"}, {.limit = "-f 0"});
  EXPECT_EQ(full.exit_status, 255) << full.output;
  EXPECT_EQ(std::regex_replace(WithoutDate(full.output), address, "address SEG:OFF"),
            "brindlex failed in " + board +
                " (exit status 255) at DATE:\n"
                "■ Brindlex - last callers list generator\n"
                "\n"
                "■ Reading --> Brindlex.dat\n"
                "■ Reading --> CALLERS.LOG\n"
                "■ Writing --> lastten.txt\n"
                "\n"
                "Disk full in module BRINDLEX at address SEG:OFF\n"
                "brindlex --check in " +
                board +
                " (exit status 0):\n"
                "LogFile:    \"CALLERS.LOG\"\n"
                "ReportFile: \"lastten.txt\"\n"
                "Title:      \"Night Owl BBS, Node 1\"\n"
                "MaxCallers: 10\n"
                "Caller log: " +
                dos_board +
                "\\CALLERS.LOG, 300 records in 1186 lines\n"
                "Report:     " +
                dos_board + "\\LASTTEN.TXT, the existing file " + fs::canonical(board).string() +
                "/lastten.txt\n"
                "Report path: " +
                fs::canonical(board).string() +
                "/lastten.txt\n"
                "Kept:       10 entries\n"
                "Newest:     ED KOWALSKI - at 21:50 on 09/11/91.\n"
                "Nothing was published.\n");
  EXPECT_EQ(ReadFileBytes(dir / "published.txt"), "the last good copy\r\n");
}

// Names that a shell could take for something else: spaces, quoting and
// command characters, a leading '-', letters beyond ASCII, and names that
// hold a command which must never run (it would make the folder PLANTED).
struct NameCase {
  const char* folder;     // the board's folder
  const char* published;  // the published copy's name, in the board's folder
  const char* report;     // ReportFile: a DOS name
};
const NameCase kNames[] = {
    {"My Board", "bulletin copy.txt", "LAST TEN.TXT"},
    {"R&R BBS", "R&R.txt", "A&B.TXT"},
    {"hat^board", "^.txt", "A^B.TXT"},
    {"100% %PATH%", "%TEMP%.txt", "100%.TXT"},
    {"wow!board!", "!x!.txt", "A!B!.TXT"},
    {"(node 1)", "(x).txt", "(A).TXT"},
    {"a;b", "c;d.txt", "LASTTEN.TXT"},
    {"it's", "'q'.txt", "'A'.TXT"},
    {"-board", "-pub.txt", "-A.TXT"},
    {"Zoë Åström", "Café.txt", "LASTTEN.TXT"},
    {"back\\slash \\n", "\\t.txt", "LASTTEN.TXT"},
    {"x$(mkdir PLANTED)", "$(mkdir PLANTED).txt", "LASTTEN.TXT"},
    {"x`mkdir PLANTED`", "`mkdir PLANTED`.txt", "LASTTEN.TXT"},
    {"x\";mkdir PLANTED;\"", "';mkdir PLANTED;'.txt", "LASTTEN.TXT"},
    {"x&mkdir PLANTED&", "&mkdir PLANTED&.txt", "LASTTEN.TXT"},
};

bool Planted(const TempDir& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.path().filename() == "PLANTED") return true;
  }
  return false;
}

TEST(CronExampleEndToEnd, AnyNameIsANameOnly) {
  for (const NameCase& c : kNames) {
    TempDir dir;
    const std::string board = dir / c.folder;
    const std::string published = board + "/" + c.published;
    WriteBoard(board, Settings(c.report));
    const std::string where = std::string(c.folder) + " / " + c.report;

    // A good run publishes the report, from the board given as an absolute
    // name and as a relative one.
    const ScriptResult good = RunScript({board, published}, {.start = dir.path()});
    EXPECT_EQ(good.exit_status, 0) << where << ": " << good.output;
    EXPECT_EQ(good.output, "") << where;
    const std::string report = ReadFileBytes(board + "/" + c.report);
    EXPECT_FALSE(report.empty()) << where;
    EXPECT_EQ(ReadFileBytes(published), report) << where;
    fs::remove(published);
    const ScriptResult relative =
        RunScript({c.folder, std::string(c.folder) + "/" + c.published}, {.start = dir.path()});
    EXPECT_EQ(relative.exit_status, 0) << where << ": " << relative.output;
    EXPECT_EQ(ReadFileBytes(published), report) << where;

    // A failed run names the board as given and publishes nothing.
    WriteFileBytes(published, "the last good copy\r\n");
    fs::remove(board + "/callers.log");
    const ScriptResult failed = RunScript({board, published}, {.start = dir.path()});
    EXPECT_EQ(failed.exit_status, 255) << where;
    EXPECT_TRUE(failed.output.starts_with("brindlex failed in " + board + " (exit status 255) at "))
        << where << ": " << failed.output;
    EXPECT_NE(failed.output.find("\nbrindlex --check in " + board + " (exit status 255):\n"),
              std::string::npos)
        << where << ": " << failed.output;
    EXPECT_EQ(ReadFileBytes(published), "the last good copy\r\n") << where;

    // A copy that cannot be published names both files as they are.
    fs::copy_file(SourcePath("examples/board/callers.log"), board + "/callers.log");
    const std::string nowhere = board + "/missing/" + c.published;
    const ScriptResult unpublished = RunScript({board, nowhere}, {.start = dir.path()});
    EXPECT_EQ(unpublished.exit_status, 1) << where;
    EXPECT_EQ(unpublished.output, "brindlex-event.sh: the directory of the published copy, " +
                                      board +
                                      "/missing, does not exist: make it, or name another "
                                      "published copy; nothing was done\n")
        << where;

    EXPECT_FALSE(Planted(dir)) << where;
  }
}

// As root the script runs only where root alone can change what it reads
// and writes; the board's own user runs it there all the same. Shown as root
// (CI's user), with files that another uid owns.
TEST(CronExampleAsRoot, RefusesWhereAnotherUserCanChangeTheBoard) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: giving files to another user needs root";
  constexpr const char* kUser = "4242";
  const auto mode = [](const std::string& path, int bits) {
    fs::permissions(path, static_cast<fs::perms>(bits));
  };
  const auto owner = [](const std::string& path, uid_t uid) {
    ASSERT_EQ(lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
  };
  struct Case {
    const char* name;
    // Changes the test's folder DIR ("up"), the board in it and the
    // published copy's folder ("pub").
    std::function<void(const std::string& dir)> setup;
    const char* user;  // who runs it: nullptr for root
    const char* why;   // why root is refused, with DIR; nullptr when it runs
  };
  const Case cases[] = {
      {"all root's", [](const std::string&) {}, nullptr, nullptr},
      {"the board another user's", [&](const std::string& d) { owner(d + "/up/board", 4242); },
       nullptr, "DIR/up/board is owned by uid 4242, not root"},
      {"the board user's own run",
       [&](const std::string& d) {
         for (const char* path :
              {"/up/board", "/up/board/brindlex.dat", "/up/board/callers.log", "/up/pub"}) {
           owner(d + path, 4242);
         }
       },
       kUser, nullptr},
      {"the board writable by its group",
       [&](const std::string& d) { mode(d + "/up/board", 0775); }, nullptr,
       "DIR/up/board can be written by its group or others"},
      {"brindlex.dat another user's",
       [&](const std::string& d) { owner(d + "/up/board/brindlex.dat", 4242); }, nullptr,
       "DIR/up/board/brindlex.dat is owned by uid 4242, not root"},
      {"brindlex.dat writable by others",
       [&](const std::string& d) { mode(d + "/up/board/brindlex.dat", 0646); }, nullptr,
       "DIR/up/board/brindlex.dat can be written by its group or others"},
      {"a directory above writable by others", [&](const std::string& d) { mode(d + "/up", 0777); },
       nullptr, "DIR/up can be written by its group or others"},
      {"a sticky directory above", [&](const std::string& d) { mode(d + "/up", 01777); }, nullptr,
       nullptr},
      {"a directory above another user's", [&](const std::string& d) { owner(d + "/up", 4242); },
       nullptr, "DIR/up is owned by uid 4242, not root"},
      {"the published copy's directory another user's",
       [&](const std::string& d) { owner(d + "/up/pub", 4242); }, nullptr,
       "DIR/up/pub is owned by uid 4242, not root"},
      {"the published copy's directory sticky and writable by others",
       [&](const std::string& d) { mode(d + "/up/pub", 01777); }, nullptr,
       "DIR/up/pub can be written by its group or others"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    mode(dir.path(), 0755);  // the setpriv runs must reach it
    const std::string real = fs::canonical(dir.path()).string();
    const std::string board = real + "/up/board";
    WriteBoard(board, Settings("lastten.txt"));
    fs::create_directories(real + "/up/pub");
    c.setup(real);
    const std::string published = real + "/up/pub/lastten.txt";
    const ScriptResult result = RunScript({board, published}, {.user = c.user});
    if (c.why == nullptr) {
      EXPECT_EQ(result.exit_status, 0) << c.name << ": " << result.output;
      EXPECT_EQ(result.output, "") << c.name;
      EXPECT_EQ(ReadFileBytes(published), ReadFileBytes(board + "/lastten.txt")) << c.name;
      continue;
    }
    const std::string why = WithWords(c.why, {{"DIR", real}});
    EXPECT_EQ(result.exit_status, 1) << c.name;
    EXPECT_EQ(result.output,
              "brindlex-event.sh: refusing to run as root: " + why +
                  ", so another user could have this run write over or publish any file of the "
                  "system. Run it as the board's own user: from that user's crontab, or with "
                  "User= in the unit's drop-in (brindlex(1), SCHEDULING).\n")
        << c.name;
    EXPECT_FALSE(fs::exists(board + "/lastten.txt")) << "no run: " << c.name;
    EXPECT_FALSE(fs::exists(published)) << c.name;
  }
}

}  // namespace
}  // namespace brindlex::testing
