// SPDX-License-Identifier: MIT
// The cron example, examples/cron/brindlex-event.sh, with the real executable:
// it publishes the file that `brindlex --check` names, whatever the names of
// the folders and files, and after a failed run says what --check finds and
// publishes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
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

// Runs the script with the built brindlex first on PATH, from `start` when it
// is given, as a user whose number `id -u` gives as `uid` (an `id` of the
// test's own, so that the script's view of root does not hang on who runs
// the tests), with a `ulimit` when one is given. With `warnings`, a brindlex
// of the test's own runs the real one and ends a clean --check with status 1,
// as one with warnings ends.
ScriptResult RunScript(const std::vector<std::string>& arguments, const std::string& start = "",
                       const char* uid = "1000", const std::string& limit = "",
                       bool warnings = false) {
  TempDir tools;
  WriteFileBytes(tools / "id", std::string("#!/bin/sh\necho ") + uid + "\n");
  fs::permissions(tools / "id", fs::perms::owner_all);
  if (warnings) {
    WriteFileBytes(tools / "brindlex", "#!/bin/sh\n" + Quoted(ProgramFolder() + "/brindlex") +
                                           " \"$@\"\nstatus=$?\n"
                                           "[ \"$*\" = --check ] && [ $status -eq 0 ] && exit 1\n"
                                           "exit $status\n");
    fs::permissions(tools / "brindlex", fs::perms::owner_all);
  }
  std::string command = start.empty() ? "" : "cd " + Quoted(start) + " && ";
  if (!limit.empty()) command += "ulimit " + limit + " && ";
  command += "PATH=" + Quoted(tools.path() + ":" + ProgramFolder() + ":/usr/bin:/bin") + " sh " +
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
  return std::regex_replace(
      output, std::regex(" at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:\n"), " at DATE:\n");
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
      const ScriptResult result = RunScript(arguments, "", "1000", "", warnings);
      EXPECT_EQ(result.exit_status, 0) << c.settings << ": " << result.output;
      EXPECT_EQ(result.output, "") << c.settings;
      const std::string written = ReadFileBytes(board + "/" + c.written);
      EXPECT_FALSE(written.empty()) << c.settings;
      EXPECT_EQ(ReadFileBytes(dir / "published.txt"), written) << c.settings;
      // The copy is renamed into place: nothing else is left beside it.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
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
  const ScriptResult result = RunScript({"../board", "bulletin/lastcall.txt"}, start);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  const std::string written = ReadFileBytes(board + "/LASTCALL.TXT");
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(ReadFileBytes(start + "/bulletin/lastcall.txt"), written);
  EXPECT_FALSE(fs::exists(board + "/bulletin"));
}

TEST(CronExampleEndToEnd, FailsCleanlyWithoutTheReport) {
  struct Case {
    const char* name;
    const char* report;     // ReportFile in brindlex.dat
    const char* given;      // REPORT, or "" for the two-argument form
    const char* published;  // in the test's folder; "shelf" is a directory
    std::string message;    // with BOARD for the board directory as given, REAL as it is
  };
  const Case cases[] = {
      {"another report named", "LASTCALL.TXT", "lastten.txt", "published.txt",
       "brindlex wrote REAL/LASTCALL.TXT, not lastten.txt; nothing was published\n"},
      {"a device", "nul.txt", "", "published.txt",
       "brindlex ran in BOARD, but brindlex --check names no report file; nothing was "
       "published\n"},
      {"a directory as the copy", "LASTCALL.TXT", "", "shelf",
       "brindlex wrote REAL/LASTCALL.TXT, but it could not be published as DIR/shelf\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, Settings(c.report));
    WriteFileBytes(dir / "published.txt", "the last good copy\r\n");
    fs::create_directory(dir / "shelf");
    std::vector<std::string> arguments = {board};
    if (*c.given != '\0') arguments.push_back(c.given);
    arguments.push_back(dir / c.published);
    const ScriptResult result = RunScript(arguments);
    EXPECT_EQ(result.exit_status, 1) << c.name << ": " << result.output;
    std::string expected = c.message;
    const std::pair<std::string, std::string> words[] = {
        {"REAL", fs::canonical(board).string()}, {"BOARD", board}, {"DIR", dir.path()}};
    for (const auto& [word, value] : words) {
      for (std::size_t at; (at = expected.find(word)) != std::string::npos;) {
        expected.replace(at, word.size(), value);
      }
    }
    EXPECT_EQ(result.output, expected) << c.name;
    EXPECT_EQ(ReadFileBytes(dir / "published.txt"), "the last good copy\r\n") << c.name;
    EXPECT_TRUE(fs::is_empty(dir / "shelf")) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << c.name;
  }
}

// After a failed run the script shows the run's console, then what --check
// finds: the place and what is wrong, or, when --check finds no error, its
// findings; the published copy stays as it was.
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
                " (exit status 255) at DATE:\n"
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
  const ScriptResult full = RunScript({board, dir / "published.txt"}, "", "1000", "-f 0");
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
    const ScriptResult good = RunScript({board, published}, dir.path());
    EXPECT_EQ(good.exit_status, 0) << where << ": " << good.output;
    EXPECT_EQ(good.output, "") << where;
    const std::string report = ReadFileBytes(board + "/" + c.report);
    EXPECT_FALSE(report.empty()) << where;
    EXPECT_EQ(ReadFileBytes(published), report) << where;
    fs::remove(published);
    const ScriptResult relative =
        RunScript({c.folder, std::string(c.folder) + "/" + c.published}, dir.path());
    EXPECT_EQ(relative.exit_status, 0) << where << ": " << relative.output;
    EXPECT_EQ(ReadFileBytes(published), report) << where;

    // A failed run names the board as given and publishes nothing.
    WriteFileBytes(published, "the last good copy\r\n");
    fs::remove(board + "/callers.log");
    const ScriptResult failed = RunScript({board, published}, dir.path());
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
    const ScriptResult unpublished = RunScript({board, nowhere}, dir.path());
    EXPECT_EQ(unpublished.exit_status, 1) << where;
    EXPECT_EQ(unpublished.output, "brindlex wrote " + fs::canonical(board).string() + "/" +
                                      c.report + ", but it could not be published as " + nowhere +
                                      "\n")
        << where;

    EXPECT_FALSE(Planted(dir)) << where;
  }
}

// Run as root in a board directory that a group or others can write, the
// script warns on standard error, and still does its work.
TEST(CronExampleEndToEnd, WarnsWhenRootRunsInAFolderOthersCanWrite) {
  struct Case {
    fs::perms mode;
    const char* uid;
    bool warns;
  };
  const Case cases[] = {
      {fs::perms::owner_all | fs::perms::group_all, "0", true},
      {fs::perms::owner_all | fs::perms::others_all, "0", true},
      {fs::perms::owner_all | fs::perms::others_all | fs::perms::sticky_bit, "0", true},
      {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       "0", false},
      {fs::perms::owner_all | fs::perms::others_all, "1000", false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, Settings("lastten.txt"));
    fs::permissions(board, c.mode);
    const ScriptResult result = RunScript({board, dir / "published.txt"}, "", c.uid);
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string warning =
        "brindlex-event.sh: warning: running as root in " + board +
        ", which other users can write: they could make this run write over any file through a "
        "link named as the report; run it as the board's own user\n";
    EXPECT_EQ(result.output, c.warns ? warning : "") << static_cast<int>(c.mode) << " " << c.uid;
    EXPECT_EQ(ReadFileBytes(dir / "published.txt"), ReadFileBytes(board + "/lastten.txt"));
  }
}

}  // namespace
}  // namespace brindlex::testing
