// The cron example, examples/cron/brindlex-event.sh, with the real executable:
// it publishes the report that brindlex wrote, found as brindlex finds it,
// and fails cleanly, naming only files it found, when it cannot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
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

// Runs the script with the built brindlex first on PATH, from `start` when it
// is given. The arguments are temporary paths and plain names, which need no
// quoting.
ScriptResult RunScript(const std::vector<std::string>& arguments, const std::string& start = "") {
  std::string command = start.empty() ? "" : "cd " + start + " && ";
  command += "PATH=" + ProgramFolder() + ":/usr/bin:/bin sh " +
             SourcePath("examples/cron/brindlex-event.sh");
  for (const std::string& argument : arguments) command += " " + argument;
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

// The example board with its report named by `report` in brindlex.dat.
void WriteBoard(const std::string& board, const std::string& report) {
  fs::create_directories(board);
  fs::copy_file(SourcePath("examples/board/callers.log"), board + "/callers.log");
  WriteFileBytes(board + "/brindlex.dat",
                 "CALLERS.LOG\r\n" + report + "\r\n\"Night Owl BBS, Node 1\"\r\n10\r\n");
}

TEST(CronExampleEndToEnd, PublishesTheFileBrindlexWrote) {
  struct Case {
    const char* report;                  // ReportFile in brindlex.dat
    std::vector<std::string> arguments;  // after the board directory; the last is the copy
    const char* written;                 // the file brindlex writes, in the board
  };
  const Case cases[] = {
      {"LASTCALL.TXT", {"lastcall.txt", "PUBLISHED"}, "LASTCALL.TXT"},
      {"LASTCALL.TXT", {"PUBLISHED"}, "LASTCALL.TXT"},
      {"lastcall.txt", {"LastCall.Txt", "PUBLISHED"}, "lastcall.txt"},
      {"text\\LastCallers", {"TEXT/LASTCALL.ERS", "PUBLISHED"}, "Text/LastCall.ers"},
      {".\\Text\\..\\text\\report.text", {"PUBLISHED"}, "Text/report.tex"},
      {"  \"LastCall.Txt\"  ", {"lastcall.txt", "PUBLISHED"}, "LastCall.Txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, c.report);
    fs::create_directories(board + "/Text");
    std::vector<std::string> arguments = {board};
    for (const std::string& argument : c.arguments) {
      arguments.push_back(argument == "PUBLISHED" ? dir / "published.txt" : argument);
    }
    const ScriptResult result = RunScript(arguments);
    EXPECT_EQ(result.exit_status, 0) << c.report << ": " << result.output;
    EXPECT_EQ(result.output, "") << c.report;
    const std::string written = ReadFileBytes(board + "/" + c.written);
    EXPECT_FALSE(written.empty()) << c.report;
    EXPECT_EQ(ReadFileBytes(dir / "published.txt"), written) << c.report;
  }
}

// A relative published copy is a place seen from where the script was
// started, as for any command; the board directory is only where brindlex
// runs.
TEST(CronExampleEndToEnd, ARelativePublishedCopyIsFromWhereItWasStarted) {
  TempDir dir;
  const std::string board = dir / "board";
  WriteBoard(board, "LASTCALL.TXT");
  const std::string start = dir / "start";
  fs::create_directories(start + "/bulletin");
  const ScriptResult result = RunScript({board, "bulletin/lastcall.txt"}, start);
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
    const char* report;  // ReportFile in brindlex.dat
    const char* given;   // REPORT, or "" for the two-argument form
    bool remove_log;
    int exit_status;
    std::string message;  // with BOARD for the board directory
  };
  const Case cases[] = {
      {"another report named", "LASTCALL.TXT", "lastten.txt", false, 1,
       "brindlex wrote BOARD/LASTCALL.TXT (brindlex.dat names the report LASTCALL.TXT), not "
       "lastten.txt; nothing was published\n"},
      {"a device", "nul.txt", "", false, 1,
       "brindlex ran in BOARD, but no file was found for the report that brindlex.dat names "
       "(nul.txt); nothing was published\n"},
      {"brindlex fails", "LASTCALL.TXT", "lastcall.txt", true, 255, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / "board";
    WriteBoard(board, c.report);
    if (c.remove_log) fs::remove(board + "/callers.log");
    WriteFileBytes(dir / "published.txt", "the last good copy\r\n");
    std::vector<std::string> arguments = {board};
    if (*c.given != '\0') arguments.push_back(c.given);
    arguments.push_back(dir / "published.txt");
    const ScriptResult result = RunScript(arguments);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.name << ": " << result.output;
    if (c.message.empty()) {
      EXPECT_NE(result.output.find("File not found in module BRINDLEX"), std::string::npos)
          << c.name << ": " << result.output;
    } else {
      // The script names the board as given, and the report by its physical path.
      std::string expected = c.message;
      const std::size_t wrote = expected.find("wrote BOARD");
      if (wrote != std::string::npos) expected.replace(wrote + 6, 5, fs::canonical(board).string());
      for (std::size_t at; (at = expected.find("BOARD")) != std::string::npos;) {
        expected.replace(at, 5, board);
      }
      EXPECT_EQ(result.output, expected) << c.name;
    }
    EXPECT_EQ(ReadFileBytes(dir / "published.txt"), "the last good copy\r\n") << c.name;
    EXPECT_FALSE(FileExists(dir / "published.txt.new")) << c.name;
  }
}

}  // namespace
}  // namespace brindlex::testing
