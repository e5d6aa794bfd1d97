// SPDX-License-Identifier: MIT
// The real brindlex.exe with what only Windows has: other drives and their
// current directories, an alias drive for one folder, share modes of other
// processes, and a small drive that fills up. Drives D: and F: are one test
// folder and E: a 64 KiB drive (scripts/wine-run.sh, scripts/test-windows.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kErrorLocation = " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";

bool DriveExists(const char* root) {
  ULARGE_INTEGER free_bytes{};
  return GetDiskFreeSpaceExA(root, &free_bytes, nullptr, nullptr) != 0;
}

std::string Settings(const std::string& log, const std::string& report, int callers = 10) {
  return log + "\r\n" + report + "\r\n\"Main Board\"\r\n" + std::to_string(callers) + "\r\n";
}

// Callers whose names are `name_length` bytes long or more.
std::string Log(int records, std::size_t name_length = 0) {
  std::string log = "Log started\r\n";
  for (int r = 1; r <= records; ++r) {
    std::string name = "CALLER NUMBER " + std::to_string(r);
    if (name.size() < name_length) name.resize(name_length, 'X');
    log += "CALLER #" + std::to_string(r) + "\r\n" + name +
           " called at 10:15 on 09/16/91 -- 2400 baud, node 1\r\n";
  }
  return log;
}

bool EndsWithError(const std::string& output, const std::string& message) {
  return std::regex_search(output, std::regex("\r\n" + message + kErrorLocation + "$"));
}

// The Windows name of a folder of the test ("D:/x" -> "D:\x").
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

TEST(WindowsEndToEnd, AnotherDrivesCurrentDirectoryComesFromTheShell) {
  ASSERT_TRUE(DriveExists("D:\\"));
  TempDir run;
  TempDir board("D:/");
  std::filesystem::create_directory(board / "node1");
  WriteFileBytes(board / "node1/callers.log", Log(3));
  WriteFileBytes(run / "brindlex.dat", Settings("D:callers.log", "D:lastcall.txt"));
  // The command shell's record of D:'s current directory.
  const RunResult result = RunBrindlex(run.path(), "=D:=" + Backslashed(board.path()) + "\\node1");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(ReadFileBytes(board / "node1/lastcall.txt"), "");
  EXPECT_FALSE(FileExists(run / "lastcall.txt"));
}

TEST(WindowsEndToEnd, WithoutTheShellsRecordADrivesCurrentDirectoryIsItsRoot) {
  ASSERT_TRUE(DriveExists("D:\\"));
  TempDir run;
  TempDir board("D:/");
  const std::string folder = std::filesystem::path(board.path()).filename().string();
  WriteFileBytes(board / "callers.log", Log(3));
  WriteFileBytes(run / "brindlex.dat",
                 Settings("D:" + folder + "\\callers.log", "D:" + folder + "\\lastcall.txt"));
  const RunResult result = RunBrindlex(run.path());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(ReadFileBytes(board / "lastcall.txt"), "");
}

TEST(WindowsEndToEnd, AMissingDriveIsUnavailable) {
  TempDir run;
  WriteFileBytes(run / "brindlex.dat", Settings("Q:callers.log", "lastcall.txt"));
  const RunResult result = RunBrindlex(run.path());
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(EndsWithError(result.output, "Device unavailable")) << result.output;
}

TEST(WindowsEndToEnd, ADeviceTheSystemLacksIsUnavailableAndNoFileAppears) {
  // The test prefix maps no COM3 and no printer port.
  for (const char* report : {"COM3", "lpt2.txt", "LPT3:"}) {
    TempDir board;
    WriteFileBytes(board / "callers.log", Log(3));
    WriteFileBytes(board / "brindlex.dat", Settings("callers.log", report));
    const RunResult result = RunBrindlex(board.path());
    EXPECT_EQ(result.exit_status, 255) << report;
    EXPECT_TRUE(EndsWithError(result.output, "Device unavailable")) << report << result.output;
    EXPECT_FALSE(FileExists(board / report)) << report;
  }
}

// A folder whose long name has no DOS form: --check names the short name
// that the system gives it (wine makes its own, hashed one), which a board
// can then use.
TEST(WindowsEndToEnd, CheckNamesTheShortNameOfAFolderWithoutADosForm) {
  TempDir board;
  const std::filesystem::path folder = std::filesystem::path(board.path()) / "My BBS & Co";
  std::filesystem::create_directory(folder);
  WriteFileBytes((folder / "callers.log").string(), Log(3));
  wchar_t short_path[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(folder.wstring().c_str(), short_path, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  const std::string short_name =
      std::filesystem::path(std::wstring(short_path, length)).filename().string();
  ASSERT_NE(short_name, "My BBS & Co") << "the system gives the folder no short name";

  WriteFileBytes(board / "brindlex.dat", Settings("My BBS & Co\\callers.log", "lastcall.txt"));
  const RunResult check = RunBrindlexWithArguments(board.path(), {"--check"});
  EXPECT_EQ(check.exit_status, 255);
  EXPECT_TRUE(check.output.ends_with(
      "Hint: the folder \"My BBS & Co\" has more than 8 bytes before its point: the DOS rules "
      "make it \"MY BBS &. CO\". Use the short name that the system gives it, \"" +
      short_name + "\".\r\n"))
      << check.output;

  WriteFileBytes(board / "brindlex.dat", Settings(short_name + "\\callers.log", "lastcall.txt"));
  EXPECT_EQ(RunBrindlex(board.path()).exit_status, 0);
  EXPECT_NE(ReadFileBytes(board / "lastcall.txt"), "");
}

TEST(WindowsEndToEnd, TheSameFileThroughAnAliasDriveIsAlreadyOpen) {
  ASSERT_TRUE(DriveExists("D:\\") && DriveExists("F:\\"));
  TempDir board("D:/");
  const std::string folder = std::filesystem::path(board.path()).filename().string();
  WriteFileBytes(board / "callers.log", Log(3));
  WriteFileBytes(board / "brindlex.dat",
                 Settings("callers.log", "F:\\" + folder + "\\callers.log"));
  const RunResult result = RunBrindlex(board.path());
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(EndsWithError(result.output, "File already open")) << result.output;
  EXPECT_EQ(ReadFileBytes(board / "callers.log"), Log(3));
}

// This process is the other one: it holds the report without sharing it,
// or as a run of brindlex holds the report it writes (writing, sharing
// reading only), so that a second run meets it at its open, before it cuts
// anything.
TEST(WindowsEndToEnd, AReportThatAnotherProcessHoldsIsRefused) {
  struct Case {
    const char* what;
    DWORD access;
    DWORD share;
  } const cases[] = {
      {"reading, unshared", GENERIC_READ, 0},
      {"writing, sharing reading, as a run holds it", GENERIC_WRITE, FILE_SHARE_READ},
  };
  for (const Case& c : cases) {
    TempDir board;
    WriteFileBytes(board / "callers.log", Log(3));
    WriteFileBytes(board / "brindlex.dat", Settings("callers.log", "lastcall.txt"));
    WriteFileBytes(board / "lastcall.txt", "old report");
    const std::wstring report = std::filesystem::path(board / "lastcall.txt").wstring();
    const HANDLE held =
        CreateFileW(report.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    const RunResult result = RunBrindlex(board.path());
    CloseHandle(held);
    EXPECT_EQ(result.exit_status, 255) << c.what;
    EXPECT_TRUE(EndsWithError(result.output, "Permission denied")) << c.what << result.output;
    EXPECT_EQ(ReadFileBytes(board / "lastcall.txt"), "old report") << c.what;
  }
}

TEST(WindowsEndToEnd, ALockedRangeOfTheCallerLogIsRefused) {
  TempDir board;
  WriteFileBytes(board / "callers.log", Log(3));
  WriteFileBytes(board / "brindlex.dat", Settings("callers.log", "lastcall.txt"));
  const std::wstring log = std::filesystem::path(board / "callers.log").wstring();
  const HANDLE held =
      CreateFileW(log.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OVERLAPPED start{};
  ASSERT_NE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 10, 0, &start),
            0);
  const RunResult result = RunBrindlex(board.path());
  CloseHandle(held);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(EndsWithError(result.output, "Permission denied")) << result.output;
  EXPECT_FALSE(FileExists(board / "lastcall.txt"));
}

TEST(WindowsEndToEnd, AFullDiskKeepsWhatItTook) {
  if (!DriveExists("E:\\")) GTEST_SKIP() << "no small drive E: (scripts/test-windows.sh as root)";
  TempDir board("E:/");
  // Twenty callers of long names: a report of about 8 KiB.
  WriteFileBytes(board / "callers.log", Log(20, 400));
  WriteFileBytes(board / "brindlex.dat", Settings("callers.log", "lastcall.txt", 20));
  // What the disk has left, less one block of the file system, is taken.
  ULARGE_INTEGER free_bytes{};
  ULARGE_INTEGER total_bytes{};
  ASSERT_NE(GetDiskFreeSpaceExA("E:\\", &free_bytes, &total_bytes, nullptr), 0);
  if (total_bytes.QuadPart > 1024 * 1024) GTEST_SKIP() << "drive E: is no small drive";
  ASSERT_GT(free_bytes.QuadPart, 8192u);
  WriteFileBytes(board / "filler", std::string(free_bytes.QuadPart - 4096, 'f'));

  const RunResult result = RunBrindlex(board.path());
  const std::string report = ReadFileBytes(board / "lastcall.txt");
  std::filesystem::remove(board / "filler");
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(EndsWithError(result.output, "Disk full")) << result.output;
  EXPECT_EQ(report.size(), 4096u);

  // The bytes it kept are the start of the whole report.
  const RunResult room = RunBrindlex(board.path());
  EXPECT_EQ(room.exit_status, 0) << room.output;
  const std::string whole = ReadFileBytes(board / "lastcall.txt");
  ASSERT_GT(whole.size(), report.size());
  EXPECT_EQ(whole.substr(0, report.size()), report);
}

}  // namespace
}  // namespace brindlex::testing
