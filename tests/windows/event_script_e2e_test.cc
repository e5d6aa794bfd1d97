// SPDX-License-Identifier: MIT
// The board-event script for Windows, examples/windows/brindlex-event.cmd,
// beside the real brindlex.exe and run by the command shell as a board's
// event or the Task Scheduler runs it: it publishes the file that
// `brindlex --check` names, whatever the names of the folders and files, and
// after a failed run says what --check finds and publishes nothing.
//
// The shell and brindlex print and read in the console's code page, the
// ANSI code page where there is no console (as for these tests).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// A path named in UTF-8, with Windows separators.
fs::path Path(const std::string& utf8) {
  return fs::path(Wide(utf8)).make_preferred();
}

// How the shell prints a name, in the console's code page (0 without a
// console: the ANSI code page); nothing for a name that code page cannot
// hold.
std::optional<std::string> Printed(const std::string& utf8) {
  const std::wstring wide = Path(utf8).wstring();
  if (wide.empty()) return std::string();
  BOOL lossy = FALSE;
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(GetConsoleOutputCP(), WC_NO_BEST_FIT_CHARS, wide.data(),
                                       length, nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy != FALSE) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(GetConsoleOutputCP(), WC_NO_BEST_FIT_CHARS, wide.data(), length, text.data(),
                      size, nullptr, nullptr);
  return text;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size()) << path;
}

std::string ReadBytes(const fs::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char buffer[4096];
  for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0;) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

struct ScriptResult {
  int exit_status = -1;
  std::string output;  // standard output and standard error
};

// The script and brindlex.exe side by side, as the zip holds them, in a
// folder whose name the shell could also take for something else.
class EventScript {
 public:
  EventScript() : bin_(fs::path(tools_.path()) / "R&R (tools) !x! ^") {
    fs::create_directory(bin_);
    fs::copy_file(ExecutablePath(), bin_ / "brindlex.exe");
    fs::copy_file(SourcePath("examples/windows/brindlex-event.cmd"), bin_ / "brindlex-event.cmd");
  }

  // Runs the script from `start` with the arguments, each between quotation
  // marks as an event line or a task gives them, and the environment
  // variables given ("NAME=value").
  ScriptResult Run(const fs::path& start, const std::vector<std::string>& arguments,
                   const std::vector<std::wstring>& environment = {}) const {
    // A batch file of the test's own makes the command line: the names come
    // to it in variables, so that no shell reads them before the script.
    std::string driver = "@\"%EVENT%\"";
    const wchar_t* names[] = {L"ARGUMENT1", L"ARGUMENT2"};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      driver += " \"%ARGUMENT" + std::to_string(i + 1) + "%\"";
      SetEnvironmentVariableW(names[i], Wide(arguments[i]).c_str());
    }
    WriteBytes(fs::path(scratch_.path()) / "event.cmd", driver + "\r\n");
    SetEnvironmentVariableW(L"EVENT", (bin_ / "brindlex-event.cmd").make_preferred().c_str());
    for (const std::wstring& variable : environment) {
      const std::size_t equals = variable.find(L'=');
      SetEnvironmentVariableW(variable.substr(0, equals).c_str(),
                              variable.substr(equals + 1).c_str());
    }

    const fs::path output_path = fs::path(scratch_.path()) / "output";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
    const HANDLE output =
        CreateFileW(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    std::wstring command = L"cmd.exe /d /c \"" +
                           (fs::path(scratch_.path()) / "event.cmd").make_preferred().wstring() +
                           L"\"";
    const std::wstring start_folder = start.wstring();
    const BOOL started =
        CreateProcessW(L"C:\\windows\\system32\\cmd.exe", command.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, start_folder.c_str(), &startup, &process);
    CloseHandle(input);
    CloseHandle(output);
    for (const wchar_t* name : names) SetEnvironmentVariableW(name, nullptr);
    for (const std::wstring& variable : environment) {
      SetEnvironmentVariableW(variable.substr(0, variable.find(L'=')).c_str(), nullptr);
    }
    ScriptResult result;
    if (started == 0) return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.exit_status = static_cast<int>(exit_code);
    result.output = ReadBytes(output_path);
    return result;
  }

 private:
  TempDir tools_;
  fs::path bin_;
  TempDir scratch_;
};

std::string Settings(const std::string& report) {
  return "CALLERS.LOG\r\n" + report + "\r\n\"Night Owl BBS, Node 1\"\r\n10\r\n";
}

// The example board in the folder, with the given brindlex.dat.
void WriteBoard(const fs::path& board, const std::string& settings) {
  fs::create_directories(board);
  fs::copy_file(SourcePath("examples/board/callers.log"), board / "callers.log");
  WriteBytes(board / "brindlex.dat", settings);
}

// The Windows form of a test folder ("C:/users/x" -> "C:\users\x").
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

TEST(WindowsEventScript, PublishesTheFileBrindlexWrote) {
  struct Case {
    std::string settings;  // brindlex.dat
    const char* written;   // the file brindlex writes, in the board
  };
  const Case cases[] = {
      {Settings("LASTCALL.TXT"), "LASTCALL.TXT"},
      {Settings("text\\LastCallers"), "text\\LastCall.ers"},
      // The forms of brindlex.dat that only brindlex itself reads in full: one
      // line, NUL bytes, CR alone as the line end, the data ending at 0x1A.
      {"CALLERS.LOG,lastten.txt,\"Night Owl BBS, Node 1\",10", "lastten.txt"},
      {std::string("CALLERS.LOG\r\nlast\0ten.txt\r\nBoard\r\n10\r\n", 36), "lastten.txt"},
      {"CALLERS.LOG\rlastten.txt\rBoard\r10\r", "lastten.txt"},
      {"CALLERS.LOG,lastten.txt,Board,10\x1A,other.txt\r\n", "lastten.txt"},
  };
  const EventScript script;
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path board = Path(dir / "board");
    WriteBoard(board, c.settings);
    fs::create_directories(board / "text");
    const ScriptResult result = script.Run(Path(dir.path()), {"board", "published.txt"});
    EXPECT_EQ(result.exit_status, 0) << c.settings << ": " << result.output;
    EXPECT_EQ(result.output, "") << c.settings;
    const std::string written = ReadBytes(board / c.written);
    EXPECT_FALSE(written.empty()) << c.settings;
    EXPECT_EQ(ReadBytes(Path(dir / "published.txt")), written) << c.settings;
    EXPECT_EQ(std::distance(fs::directory_iterator(Path(dir.path())), fs::directory_iterator()), 2)
        << c.settings;
  }
}

// After a failed run the script shows the run's console, then what --check
// finds: the place and what is wrong, or, when --check finds no error (a
// lock that only the run meets), its findings; the published copy stays.
TEST(WindowsEventScript, AFailedRunSaysWhatCheckFinds) {
  const EventScript script;
  TempDir dir;
  const fs::path board = Path(dir / "board");
  const std::string console =
      "\xFE Brindlex - last callers list generator\r\n"
      "\r\n"
      "\xFE Reading --> Brindlex.dat\r\n"
      "\xFE Reading --> CALLERS.LOG\r\n";
  const std::regex address("address [0-9A-F]{4}:[0-9A-F]{4}");
  std::string upper_board = Backslashed(dir / "BOARD");
  for (char& c : upper_board) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  WriteBoard(board, "CALLERS.LOG,lastten.txt,\"Night Owl BBS, Node 1\",10");
  WriteBytes(board / "callers.log", "CALLER #1\r\nTOM\r\n");
  WriteBytes(Path(dir / "published.txt"), "the last good copy\r\n");
  const ScriptResult broken = script.Run(Path(dir.path()), {"board", "published.txt"});
  EXPECT_EQ(broken.exit_status, 255) << broken.output;
  EXPECT_EQ(std::regex_replace(broken.output, address, "address SEG:OFF"),
            "brindlex failed in board (exit status 255, on the second try, 2 s after the first, in "
            "case the board was still writing the log's last record):\r\n" +
                console +
                "\r\n"
                "Illegal function call in module BRINDLEX at address SEG:OFF\r\n"
                "brindlex --check in board (exit status 255):\r\n"
                "In " +
                upper_board +
                "\\CALLERS.LOG, line 2: the detail line of the record that begins in line 1 is 3 "
                "bytes long, shorter than 27 bytes.\r\n"
                "Nothing was published.\r\n");
  EXPECT_EQ(ReadBytes(Path(dir / "published.txt")), "the last good copy\r\n");

  // A report that another process holds unshared: the run fails, the check
  // cannot know.
  fs::copy_file(SourcePath("examples/board/callers.log"), board / "callers.log",
                fs::copy_options::overwrite_existing);
  WriteBytes(board / "lastten.txt", "old report");
  const HANDLE held = CreateFileW((board / "lastten.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ScriptResult locked = script.Run(Path(dir.path()), {"board", "published.txt"});
  CloseHandle(held);
  EXPECT_EQ(locked.exit_status, 255) << locked.output;
  const std::string path = Backslashed(dir / "board\\lastten.txt");
  EXPECT_EQ(std::regex_replace(locked.output, address, "address SEG:OFF"),
            "brindlex failed in board (exit status 255):\r\n" + console +
                "\r\n"
                "Permission denied in module BRINDLEX at address SEG:OFF\r\n"
                "brindlex --check in board (exit status 0):\r\n"
                "LogFile:    \"CALLERS.LOG\"\r\n"
                "ReportFile: \"lastten.txt\"\r\n"
                "Title:      \"Night Owl BBS, Node 1\"\r\n"
                "MaxCallers: 10\r\n"
                "Caller log: " +
                upper_board +
                "\\CALLERS.LOG, 300 records in 1186 lines\r\n"
                "Report:     " +
                upper_board + "\\LASTTEN.TXT, the existing file " + path +
                "\r\n"
                "Report path: " +
                path +
                "\r\n"
                "Kept:       10 entries\r\n"
                "Newest:     ED KOWALSKI - at 21:50 on 09/11/91.\r\n"
                "Nothing was published.\r\n");
  EXPECT_EQ(ReadBytes(Path(dir / "published.txt")), "the last good copy\r\n");
}

// Where the script keeps the last good copy, and where it publishes: only a
// checked copy, never an empty list that --check warns about, never while
// another run holds the board, and never elevated unless told it may.
TEST(WindowsEventScript, PublishesOnlyAWholeReport) {
  const std::string kept_none =
      "brindlex wrote BOARD\\LASTCALL.TXT, but brindlex --check in board warns and keeps no "
      "caller, so nothing was published and the last good copy stays: mend what the warnings "
      "name, or set BRINDLEX_PUBLISH_EMPTY=yes to publish the empty list\r\n";
  const std::string warned =
      "brindlex --check in board warns; the report was published: mend what the warnings "
      "name\r\n";
  const std::string comma =
      "Warning: brindlex.dat: MaxCallers is 0, so no caller is kept (a comma in a title without "
      "quotation marks is the likely cause).\r\n";
  const std::string elevated =
      "brindlex-event.cmd: refusing to run elevated (as an administrator, or as SYSTEM): "
      "brindlex follows links, so an account that can write the board's folder could have this "
      "run write over any file. Run it as the board's own account (schtasks /RU), or set "
      "BRINDLEX_ALLOW_ELEVATED=yes when only administrators can write the board's folder and "
      "brindlex.dat.\r\n";
  struct Case {
    const char* name;
    std::string settings;                // brindlex.dat
    std::string log;                     // the caller log; "" for the example's
    std::vector<std::string> arguments;  // in the test's folder
    std::vector<std::wstring> environment;
    int status;
    std::string message;  // BOARD for the board's full path, DOS for its DOS path
    bool publishes;       // else the last good copy stays
    bool locked = false;  // another run holds the board's lock
  };
  const std::string settings = Settings("LASTCALL.TXT");
  const std::vector<std::string> usual = {"board", "published.txt"};
  const Case cases[] = {
      {"a clean board", settings, "", usual, {}, 0, "", true},
      {"elevated", settings, "", usual, {L"BRINDLEX_TEST_ELEVATED=1"}, 1, elevated, false},
      {"elevated and allowed",
       settings,
       "",
       usual,
       {L"BRINDLEX_TEST_ELEVATED=1", L"BRINDLEX_ALLOW_ELEVATED=yes"},
       0,
       "",
       true},
      {"MaxCallers 0 from a comma",
       "CALLERS.LOG,LASTCALL.TXT,Night Owl BBS, Node 1,10\r\n",
       "",
       usual,
       {},
       1,
       comma + kept_none,
       false},
      {"a log of LF line ends",
       settings,
       "Caller log\nCALLER #1  node 1\nTOM called at\n",
       usual,
       {},
       1,
       "Warning: DOS\\CALLERS.LOG: 1 line but no caller record (no line begins with \"CALLER "
       "#\"): its lines end in LF alone, which ends no line.\r\n" +
           kept_none,
       false},
      {"an empty list published all the same",
       "CALLERS.LOG,LASTCALL.TXT,Night Owl BBS, Node 1\r\n",
       "",
       usual,
       {L"BRINDLEX_PUBLISH_EMPTY=yes"},
       1,
       comma + warned,
       true},
      {"another warning",
       "CALLERS.LOG\r\nLASTCALL.TXT\r\nCaf\xC3\xA9\r\n10\r\n",
       "",
       usual,
       {},
       1,
       "Warning: brindlex.dat: the title holds UTF-8, which callers see as code page 437 "
       "(\"Caf\xC3\xA9\").\r\n" +
           warned,
       true},
      {"another run holding the board",
       settings,
       "",
       usual,
       {L"BRINDLEX_LOCK_WAIT=0"},
       1,
       "brindlex-event.cmd: another run for board has held its brindlex-event.lock for 0 seconds; "
       "nothing was done. If it hangs (a caller log that never ends), stop it.\r\n",
       false,
       true},
      {"no board folder",
       settings,
       "",
       {"none", "published.txt"},
       {},
       2,
       "brindlex-event.cmd: none is no folder: give the board's folder, the one that holds "
       "brindlex.dat\r\n",
       false},
      {"a folder as the copy",
       settings,
       "",
       {"board", "shelf"},
       {},
       1,
       "brindlex-event.cmd: the published copy DIR\\shelf is a folder: name the file to publish, "
       "such as DIR\\shelf\\LASTTEN.TXT; nothing was done\r\n",
       false},
  };
  const EventScript script;
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path board = Path(dir / "board");
    WriteBoard(board, c.settings);
    if (!c.log.empty()) WriteBytes(board / "callers.log", c.log);
    WriteBytes(Path(dir / "published.txt"), "the last good copy\r\n");
    fs::create_directory(Path(dir / "shelf"));
    std::string dos = Backslashed(dir / "BOARD");
    for (char& k : dos) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
    const std::string message = WithWords(
        c.message,
        {{"BOARD", Backslashed(dir / "board")}, {"DOS", dos}, {"DIR", Backslashed(dir.path())}});
    // Held as the script holds it: open, and shared with no one.
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.locked) {
      lock = CreateFileW((board / "brindlex-event.lock").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    }
    const ScriptResult result = script.Run(Path(dir.path()), c.arguments, c.environment);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    EXPECT_EQ(result.exit_status, c.status) << c.name << ": " << result.output;
    EXPECT_EQ(result.output, message) << c.name;
    EXPECT_EQ(ReadBytes(Path(dir / "published.txt")),
              c.publishes ? ReadBytes(board / "LASTCALL.TXT") : "the last good copy\r\n")
        << c.name;
    if (c.locked || c.status == 2 || c.message == elevated) {
      EXPECT_FALSE(fs::exists(board / "LASTCALL.TXT")) << "no run: " << c.name;
    }
    EXPECT_TRUE(fs::is_empty(Path(dir / "shelf"))) << c.name;
    // No copy is left beside the published one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path(dir.path())), fs::directory_iterator()), 3)
        << c.name;
  }
}

// Names that the command shell could take for something else: spaces,
// command and quoting characters, percent and exclamation marks, a leading
// '-', letters beyond ASCII, and names that hold a command which must never
// run (it would make a folder PLANTED, or PL.TXT from a report's name).
struct NameCase {
  const char* folder;     // the board's folder
  const char* published;  // the published copy's name, in the board's folder
  const char* report;     // ReportFile: a DOS name
};
const NameCase kNames[] = {
    {"My Board", "bulletin copy.txt", "LAST TEN.TXT"},
    {"R&R BBS", "R&R.txt", "A&B.TXT"},
    {"hat^board", "^.txt", "A^B.TXT"},
    {"wow!board!", "!x!.txt", "A!B!.TXT"},
    {"(node 1)", "(x).txt", "(A).TXT"},
    {"a;b,c=d", "c;d.txt", "LASTTEN.TXT"},
    {"it's", "'q'.txt", "'A'.TXT"},
    {"-board", "-pub.txt", "-A.TXT"},
    {"Zo\xC3\xAB \xC3\x85str\xC3\xB6m", "Caf\xC3\xA9.txt", "LASTTEN.TXT"},
    {"x&md PLANTED&y", "&md PLANTED&.txt", "&MD PL.TXT"},
    {"x^&md PLANTED", "^&md PLANTED.txt", "A^&MD PL.TXT"},
    {"x)&md PLANTED&(", ")&md PLANTED.txt", ")&MD PL.TXT"},
    {"x!&md PLANTED!", "x!&md PLANTED!.txt", "!&MD PL.TXT"},
    // Letters that the ANSI code page of a western system lacks.
    {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "\xCE\xB1.txt", "LASTTEN.TXT"},
};
// Percent signs, which the shell must not take for variables or arguments.
const NameCase kPercentNames[] = {
    {"100% %PATH%", "%TEMP%.txt", "100%.TXT"},
    {"%~dp0 %1", "%%.txt", "%~1.TXT"},
    {"x%x%&md PLANTED", "%x%&md PLANTED.txt", "%X%&MD PL.TXT"},
};

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool Planted(const TempDir& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(Path(dir.path()))) {
    const std::wstring name = entry.path().filename().wstring();
    if (name == L"PLANTED" || name == L"PL.TXT") return true;
  }
  return false;
}

void RunTheNames(std::span<const NameCase> names) {
  const EventScript script;
  for (const NameCase& c : names) {
    const std::string where = std::string(c.folder) + " / " + c.report;
    TempDir dir;
    const std::string board = Backslashed(dir / c.folder);
    const std::string published = board + "\\" + c.published;
    WriteBoard(Path(board), Settings(c.report));
    const std::string written = board + "\\" + c.report;

    // A good run publishes the report, from the board given as an absolute
    // name and as a relative one.
    const ScriptResult good = script.Run(Path(dir.path()), {board, published});
    const std::optional<std::string> shown = Printed(written);
    if (!shown) {
      // brindlex cannot print the report's path in the code page the shell
      // reads, so the script cannot know it.
      EXPECT_EQ(good.exit_status, 1) << where << ": " << good.output;
      EXPECT_FALSE(fs::exists(Path(published))) << where;
      continue;
    }
    EXPECT_EQ(good.exit_status, 0) << where << ": " << good.output;
    EXPECT_EQ(good.output, "") << where;
    const std::string report = ReadBytes(Path(written));
    EXPECT_FALSE(report.empty()) << where;
    EXPECT_EQ(ReadBytes(Path(published)), report) << where;
    fs::remove(Path(published));
    const ScriptResult relative =
        script.Run(Path(dir.path()), {c.folder, std::string(c.folder) + "\\" + c.published});
    EXPECT_EQ(relative.exit_status, 0) << where << ": " << relative.output;
    EXPECT_EQ(ReadBytes(Path(published)), report) << where;

    // A failed run names the board as given and publishes nothing.
    WriteBytes(Path(published), "the last good copy\r\n");
    fs::remove(Path(board) / "callers.log");
    const ScriptResult failed = script.Run(Path(dir.path()), {board, published});
    const std::string board_shown = Printed(board).value_or("?");
    EXPECT_EQ(failed.exit_status, 255) << where;
    EXPECT_TRUE(
        failed.output.starts_with("brindlex failed in " + board_shown + " (exit status 255):\r\n"))
        << where << ": " << failed.output;
    EXPECT_NE(failed.output.find("\r\nbrindlex --check in " + board_shown +
                                 " (exit status 255):\r\nAt the open of the caller log "
                                 "\"CALLERS.LOG\".\r\nNothing was published.\r\n"),
              std::string::npos)
        << where << ": " << failed.output;
    EXPECT_EQ(ReadBytes(Path(published)), "the last good copy\r\n") << where;

    // A copy that cannot be published names both files as they are.
    fs::copy_file(SourcePath("examples/board/callers.log"), Path(board) / "callers.log");
    const std::string nowhere = board + "\\missing\\" + c.published;
    const ScriptResult unpublished = script.Run(Path(dir.path()), {board, nowhere});
    EXPECT_EQ(unpublished.exit_status, 1) << where;
    EXPECT_EQ(unpublished.output, "brindlex-event.cmd: the folder of the published copy, " +
                                      Printed(board + "\\missing").value_or("?") +
                                      ", does not exist: make it, or name another published copy; "
                                      "nothing was done\r\n")
        << where;

    EXPECT_FALSE(Planted(dir)) << where;
  }
}

TEST(WindowsEventScript, AnyNameIsANameOnly) {
  RunTheNames(kNames);
}

TEST(WindowsEventScript, APercentSignInANameIsANameOnly) {
  if (UnderWine()) {
    GTEST_SKIP() << "wine's cmd expands again a % that the value of a variable or an argument "
                    "holds (\"a%x%b\" becomes \"ab\"); the cmd of Windows expands once";
  }
  RunTheNames(kPercentNames);
}

}  // namespace
}  // namespace brindlex::testing
