// SPDX-License-Identifier: MIT
#include "report/report_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/channel_writer.h"
#include "runtime/channels.h"
#include "support/report_test_board.h"
#include "support/scan_parts.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::Condition;
using platform::HostDevice;
using report_testing::Board;
using report_testing::ErrorOf;
using report_testing::kReportPath;

// Checks the report's bytes, and how its open treats existing files, devices, locks and errors,
// against a fake platform. Except in the table of refused opens, a Board joins the fake file
// system, the injected faults and the recorded calls to one run; a test opens the report through
// it, then looks at content, calls, handles and memory. Finished reports are compared after Close,
// because the last partial block of 512 bytes stays in the channel's buffer until then. After a
// refusal the interest is in what is left behind: a free channel 2, no handle of the report and
// the old content.
const std::string kRule = std::string(60, '\xC4') + "\r\n";

// Writes the report of a run that kept the entries (oldest first) and
// returns the file's bytes after the close.
std::string ReportOf(std::string_view title, const std::vector<std::string>& entries) {
  Board board;
  RecentCallers callers;
  // Twenty is the largest number of entries that a test here passes, so none of them is pushed out
  // of the list.
  callers.Capacity = 20;
  for (std::string entry : entries) AddCaller(callers, board.run.memory, entry);
  FileChannel& channel = board.Open();
  WriteReport(board.run, channel, title, callers);
  // The close has to come before Content: it performs the pending cut and writes the bytes still
  // in the buffer.
  EXPECT_EQ(board.Close(), 0);
  return board.Content();
}

// ---- WriteReport --------------------------------------------------------

TEST(WriteReportTest, TheExampleReportByteForByte) {
  const std::string report =
      ReportOf("Main Board", {"OLDEST CALLER.", "MIDDLE CALLER.", "NEWEST CALLER."});
  // The entries go in oldest first and come out newest first. The title of 10 bytes starts in
  // column 17, after 16 spaces, and the entries in column 15, after 14.
  const std::string expected = kRule + std::string(16, ' ') + "Main Board - last 3 callers\r\n" +
                               kRule + std::string(14, ' ') + "NEWEST CALLER.\r\n" +
                               std::string(14, ' ') + "MIDDLE CALLER.\r\n" + std::string(14, ' ') +
                               "OLDEST CALLER.\r\n" + kRule;
  // Three rules of 62 bytes, a title line of 16 + 27 + 2 = 45 and three entry lines of 14 + 14 + 2
  // = 30 make 186 + 45 + 90 = 321.
  EXPECT_EQ(report.size(), 321u);
  EXPECT_EQ(report, expected);
}

TEST(WriteReportTest, NoEntriesGiveFourLines) {
  const std::string report = ReportOf("Main Board", {});
  // The three rules and the title line alone: 186 + 45 = 231. With no entries the last two rules
  // follow each other directly.
  EXPECT_EQ(report.size(), 231u);
  EXPECT_EQ(report,
            kRule + std::string(16, ' ') + "Main Board - last 0 callers\r\n" + kRule + kRule);
}

TEST(WriteReportTest, CentresTheTitleWithTheIndentRoundedDown) {
  struct Case {
    std::size_t length;
    std::size_t spaces;
  };
  // The column is (45 - length) / 2 rounded down, and the spaces are one fewer but not below zero:
  // length 0 gives column 22 and 21 spaces, length 11 gives 17 and 16. From 42 on the column is 1
  // or less, so the title starts at the left edge; 46 and 60 give the negative columns -1 and -8.
  const std::vector<Case> cases = {
      {0, 21}, {1, 21}, {2, 20}, {10, 16}, {11, 16}, {20, 11},
      {42, 0}, {43, 0}, {44, 0}, {45, 0},  {46, 0},  {60, 0},
  };
  for (const Case& c : cases) {
    const std::string title(c.length, 'T');
    const std::string report = ReportOf(title, {});
    const std::string line = std::string(c.spaces, ' ') + title + " - last 0 callers\r\n";
    EXPECT_EQ(report, kRule + line + kRule + kRule) << "title of " << c.length << " bytes";
  }
}

TEST(WriteReportTest, LongTitlesAndEntriesAreWrittenWholeOnOneLine) {
  // This length makes the indent (-255 - 1) / 2 = -128, a column that must add neither spaces nor
  // a line end.
  const std::string title(300, 'T');
  // The whole report has 922 bytes and this entry starts at offset 457, so it also crosses the end
  // of the first 512-byte block.
  const std::string entry = std::string(400, 'E') + ".";
  const std::string report = ReportOf(title, {entry});
  EXPECT_EQ(report, kRule + title + " - last 1 callers\r\n" + kRule + std::string(14, ' ') + entry +
                        "\r\n" + kRule);
}

TEST(WriteReportTest, EntryBytesAreWrittenUnchanged) {
  // The length is given because the bytes contain a NUL, at which a plain C string would end; the
  // 12 counted bytes include the literal's own closing NUL. The literal is split after \x1A
  // because the B that follows is a hex digit and would become part of the escape.
  const std::string odd = std::string(
                              "\x01\tA\x1A"
                              "B\r\n\x7F\xFF\x00-",
                              12) +
                          " x.";
  const std::string report = ReportOf("Board", {odd});
  EXPECT_EQ(report, kRule + std::string(19, ' ') + "Board - last 1 callers\r\n" + kRule +
                        std::string(14, ' ') + odd + "\r\n" + kRule);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

TEST(WriteReportTest, TwentyEntriesNewestFirst) {
  std::vector<std::string> entries;
  std::string lines;
  for (int k = 1; k <= 20; ++k) {
    entries.push_back("CALLER " + std::to_string(k) + ".");
    // Each new line is put in front of the earlier ones, so the expected text ends up newest first
    // while the entries stay oldest first.
    lines = std::string(14, ' ') + entries.back() + "\r\n" + lines;
  }
  const std::string report = ReportOf("BBS", entries);
  EXPECT_EQ(report,
            kRule + std::string(20, ' ') + "BBS - last 20 callers\r\n" + kRule + lines + kRule);
}

TEST(WriteReportTest, AnExistingLongerReportIsReplacedWhole) {
  Board board;
  board.os.AddFile(kReportPath, std::string(5000, 'o'));
  RecentCallers callers;
  FileChannel& channel = board.Open();
  WriteReport(board.run, channel, "Main Board", callers);
  // The new report has only 231 bytes, which fit in the buffer, so nothing has been written yet
  // and the cut is still pending.
  EXPECT_EQ(board.Content(), std::string(5000, 'o'));
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.Content(),
            kRule + std::string(16, ' ') + "Main Board - last 0 callers\r\n" + kRule + kRule);
}

// A report of k bytes reaches the file in ceil(k / 512) writes.
TEST(WriteReportTest, WritesWholeBlocksNotLines) {
  Board board;
  RecentCallers callers;
  callers.Capacity = 20;
  for (int k = 1; k <= 20; ++k) {
    // With its point the entry has 61 bytes, so its line has 14 + 61 + 2 = 77.
    std::string entry = std::string(60, 'A') + ".";
    AddCaller(callers, board.run.memory, entry);
  }
  FileChannel& channel = board.Open();
  WriteReport(board.run, channel, "Main Board", callers);
  // 3 rule lines and the title line before the 20 entry lines of 77 bytes.
  const std::size_t size = 62 + 46 + 62 + 20 * 77 + 62;
  // Three full blocks, 1536 bytes, have gone out by now; the remaining 236 wait in the buffer for
  // the close.
  EXPECT_EQ(board.WriteSizes(), (std::vector<std::size_t>{512, 512, 512}));
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.WriteSizes(), (std::vector<std::size_t>{512, 512, 512, size - 1536}));
  EXPECT_EQ(board.Content().size(), size);
}

// ---- OpenReport ---------------------------------------------------------

TEST(OpenReportTest, OpensAnExistingFileWithoutChangingIt) {
  Board board;
  board.os.AddFile(kReportPath, "earlier report");
  // The name is given in mixed case to show that the channel's path is the full DOS path in upper
  // case.
  FileChannel& channel = board.Open("Report.Txt");
  EXPECT_EQ(channel.number, 2);
  EXPECT_EQ(channel.mode, ChannelMode::kOutput);
  EXPECT_EQ(channel.path, "C:\\BBS\\REPORT.TXT");
  EXPECT_EQ(channel.buffer.size(), 512u);
  EXPECT_EQ(channel.count, 0u);
  EXPECT_EQ(channel.column, 0);
  // The flag is only a request: the old content is still there below, and no truncating call has
  // been made.
  EXPECT_TRUE(channel.cut_pending);
  EXPECT_FALSE(channel.character_device);
  EXPECT_EQ(board.run.channels.Find(2), &channel);
  // The channel's buffer is charged to the run's memory, which is why the refusal tests expect 0
  // here after a failed open.
  EXPECT_EQ(board.run.memory.InUse(), 512u);
  EXPECT_EQ(board.Content(), "earlier report");
  EXPECT_EQ(board.calls.Count(Call::kCreateFile), 0);
  EXPECT_EQ(board.calls.Count(Call::kWrite), 0);
  EXPECT_EQ(board.calls.Count(Call::kTruncate), 0);
}

// A disk file holds its write lock from the open to the close: another
// open meets it, and a refused lock (another program got there first) is
// the open's 70 with nothing cut. A file system that cannot lock is written
// without one; a device takes none.
TEST(OpenReportTest, ADiskFileHoldsItsLockUntilTheClose) {
  {
    Board board;
    board.os.AddFile(kReportPath, "earlier report");
    board.Open();
    EXPECT_TRUE(board.os.WriteLockHeld(kReportPath));
    // The second open goes straight to the platform, so the conflict comes from the file's lock
    // and not from channel 2 being in use.
    platform::OpenedFile second;
    EXPECT_EQ(board.os.OpenForWriting(kReportPath, &second), Condition::kLockConflict);
    EXPECT_EQ(board.Close(), 0);
    EXPECT_FALSE(board.os.WriteLockHeld(kReportPath));
    // Nothing was put into the channel, yet the close still performs the pending cut and leaves
    // the file empty.
    EXPECT_EQ(board.Content(), "");
  }
  {
    Board board;
    board.os.AddFile(kReportPath, "earlier report");
    board.os.SetUnlockable(kReportPath);
    board.Open();
    // The lock is asked for once, and going without it does not make the open fail.
    EXPECT_EQ(board.calls.Count(Call::kHoldWriteLock), 1);
    EXPECT_FALSE(board.os.WriteLockHeld(kReportPath));
    EXPECT_EQ(board.Close(), 0);
  }
  {
    Board board;
    board.os.AddDevice(HostDevice::kNull);
    board.Open("NUL");
    EXPECT_EQ(board.calls.Count(Call::kHoldWriteLock), 0);
    EXPECT_EQ(board.Close(), 0);
  }
  {
    // Another program opened the file between the probe and the lock, and
    // locked it first.
    Board board;
    board.os.AddFile(kReportPath, "earlier report");
    // Only the lock call fails, so the file is already open and its handle, its buffer's memory
    // and the channel all have to be given back.
    board.faults.Add(platform::Fault(Call::kHoldWriteLock, Condition::kLockConflict));
    EXPECT_EQ(ErrorOf([&] { board.Open(); }), 70);
    EXPECT_EQ(board.run.channels.Find(2), nullptr);
    EXPECT_EQ(board.os.OpenHandleCount(), 0);
    EXPECT_EQ(board.run.memory.InUse(), 0u);
    EXPECT_EQ(board.calls.Count(Call::kTruncate), 0);
    EXPECT_EQ(board.Content(), "earlier report");
  }
}

TEST(OpenReportTest, CreatesAMissingFileEmptyUnderItsWrittenSpelling) {
  Board board;
  FileChannel& channel = board.Open("lastten.txt");
  // The DOS path is in upper case, while the host file below keeps the spelling that was written.
  EXPECT_EQ(channel.path, "C:\\BBS\\LASTTEN.TXT");
  EXPECT_EQ(board.Content("/bbs/lastten.txt"), "");
  EXPECT_TRUE(channel.cut_pending);
  EXPECT_EQ(board.calls.FilesCreated(), std::vector<std::string>{"/bbs/lastten.txt"});
  // The one handle is the channel's own; creating the file leaves no second one open.
  EXPECT_EQ(board.os.OpenHandleCount(), 1);
}

// The caller log is open on channel 1; a report naming the same file in any
// way gives 55 before anything is created, opened or changed.
TEST(OpenReportTest, TheFileOpenAsTheCallerLogIsAlreadyOpen) {
  const std::vector<std::string> names = {
      "CALLERS.LOG",          "callers.log",      ".\\callers.log",       "C:\\BBS\\CALLERS.LOG",
      "..\\bbs\\Callers.Log", "/bbs/callers.log", "c:/BBS/./callers.log", "link.txt",
  };
  for (const std::string& name : names) {
    Board board;
    board.os.AddFile("/bbs/callers.log", "CALLER #1\r\n");
    // The link's name has nothing in common with the log's, so this match must come from the file
    // behind the name and not from its spelling.
    board.os.AddLink("/bbs/link.txt", "/bbs/callers.log");
    OpenForInput(board.run, "callers.log", 1);
    // Opening the log has recorded calls of its own, including its open, so only those from this
    // point on belong to the refused report.
    const std::size_t before = board.calls.Calls().size();
    EXPECT_EQ(ErrorOf([&] { board.Open(name); }), 55) << name;
    EXPECT_EQ(board.run.channels.Find(2), nullptr) << name;
    EXPECT_EQ(board.Content("/bbs/callers.log"), "CALLER #1\r\n") << name;
    for (std::size_t k = before; k < board.calls.Calls().size(); ++k) {
      const platform::RecordedCall& call = board.calls.Calls()[k];
      EXPECT_TRUE(call.call != Call::kOpenForReading && call.call != Call::kOpenForWriting &&
                  call.call != Call::kCreateFile)
          << name << ": " << platform::CallRecorder::Describe(call);
    }
  }
}

TEST(OpenReportTest, ChannelTwoAlreadyOpen) {
  Board board;
  board.Open("first.txt");
  // The refusal concerns the channel number, not the name: second.txt is not even created, and a
  // device name is refused in the same way.
  EXPECT_EQ(ErrorOf([&] { board.Open("second.txt"); }), 55);
  EXPECT_FALSE(board.os.Exists("/bbs/second.txt"));
  EXPECT_EQ(ErrorOf([&] { board.Open("SCRN:"); }), 55);
}

TEST(OpenReportTest, RefusedOpensAndCreationsRaiseTheirErrors) {
  struct Case {
    const char* what;
    std::string name;
    bool exists;
    // The steps made to fail: the first OpenForWriting, the first CreateFile, and the second
    // OpenForWriting, which opens the file just created. An empty value leaves its step alone.
    std::optional<Condition> open, create, reopen;
    int error;
  };
  const std::vector<Case> cases = {
      {"locked", "report.txt", true, Condition::kLockConflict, {}, {}, 70},
      {"write-protected", "report.txt", true, Condition::kWriteProtected, {}, {}, 70},
      {"read-only", "report.txt", true, Condition::kAccessDenied, {}, {}, 75},
      {"directory", "report.txt", true, Condition::kIsDirectory, {}, {}, 75},
      {"no handle", "report.txt", true, Condition::kTooManyFiles, {}, {}, 67},
      {"other", "report.txt", true, Condition::kIoError, {}, {}, 67},
      {"no directory", "report.txt", true, Condition::kPathNotFound, {}, {}, 76},
      {"directory full", "new.txt", false, {}, Condition::kDirectoryFull, {}, 67},
      {"create denied", "new.txt", false, {}, Condition::kAccessDenied, {}, 75},
      {"create on read-only disk", "new.txt", false, {}, Condition::kWriteProtected, {}, 70},
      {"create other", "new.txt", false, {}, Condition::kIoError, {}, 67},
      {"reopen denied", "new.txt", false, {}, {}, Condition::kAccessDenied, 75},
      {"reopen other", "new.txt", false, {}, {}, Condition::kIoError, 67},
  };
  for (const Case& c : cases) {
    // The faults stand between the run and the file system, so the checks below can ask os
    // directly without meeting them.
    platform::FakePlatform os;
    platform::FaultInjector faults(os);
    RunContext run(faults);
    if (c.exists) os.AddFile("/bbs/" + c.name, "kept");
    if (c.open) faults.FailNth(Call::kOpenForWriting, 1, *c.open);
    if (c.create) faults.FailNth(Call::kCreateFile, 1, *c.create);
    if (c.reopen) faults.FailNth(Call::kOpenForWriting, 2, *c.reopen);
    EXPECT_EQ(ErrorOf([&] { OpenReport(run, c.name); }), c.error) << c.what;
    EXPECT_EQ(run.channels.Find(2), nullptr) << c.what;
    EXPECT_EQ(run.memory.InUse(), 0u) << c.what;
    EXPECT_EQ(os.OpenHandleCount(), 0) << c.what;
    // A file created before its open failed stays, empty.
    const std::optional<std::string> content = os.FileContent("/bbs/" + c.name);
    // There are three outcomes: an existing file keeps its bytes, a failed reopen leaves the new
    // file empty, and a failed creation leaves no file.
    const std::optional<std::string> expected =
        c.exists ? std::optional<std::string>("kept")
                 : (c.reopen ? std::optional<std::string>("") : std::nullopt);
    EXPECT_EQ(content, expected) << c.what;
  }
}

TEST(OpenReportTest, FailuresOnTheFakeFileSystem) {
  struct Case {
    const char* what;
    std::string name;
    int error;
  };
  // The rows run from errors of the name's spelling (52, 64) through a drive or directory that is
  // not there (68, 76) and files that refuse writing (75, 70) to devices that take no output or
  // are absent (54, 68).
  const std::vector<Case> cases = {
      {"empty name", "", 52},
      {"wildcard", "rep*.txt", 64},
      {"question mark", "report.tx?", 64},
      {"forbidden byte", "rep,ort.txt", 64},
      {"second point", "CALLERLOGS.TXT", 64},
      {"other drive", "D:REPORT.TXT", 68},
      {"missing directory", "nodir\\report.txt", 76},
      {"read-only file", "readonly.txt", 75},
      {"read lock", "rlock.txt", 70},
      {"write lock", "wlock.txt", 70},
      {"a directory", "sub", 75},
      {"keyboard", "KYBD:", 54},
      {"pipe", "pipe:", 68},
      {"no printer", "LPT2:", 68},
      {"no serial port", "COM2:", 68},
  };
  for (const Case& c : cases) {
    // A fresh board for each row keeps one refusal from influencing the next. The three files are
    // set up for every name, so a row also shows that it leaves files it does not name alone.
    Board board;
    board.os.AddFile("/bbs/readonly.txt", "kept");
    board.os.SetReadOnly("/bbs/readonly.txt");
    board.os.AddFile("/bbs/rlock.txt", "kept");
    board.os.SetLock("/bbs/rlock.txt", platform::FakePlatform::Lock::kRead);
    board.os.AddFile("/bbs/wlock.txt", "kept");
    board.os.SetLock("/bbs/wlock.txt", platform::FakePlatform::Lock::kWrite);
    board.os.AddDirectory("/bbs/sub");
    EXPECT_EQ(ErrorOf([&] { board.Open(c.name); }), c.error) << c.what;
    EXPECT_EQ(board.run.channels.Find(2), nullptr) << c.what;
    EXPECT_EQ(board.os.OpenHandleCount(), 0) << c.what;
    // The names that match no existing file, such as the wildcards and the missing directory, must
    // be refused before a creation is tried.
    EXPECT_EQ(board.calls.Count(Call::kCreateFile), 0) << c.what;
    for (const char* kept : {"/bbs/readonly.txt", "/bbs/rlock.txt", "/bbs/wlock.txt"}) {
      EXPECT_EQ(board.Content(kept), "kept") << c.what;
    }
  }
}

TEST(OpenReportTest, ABufferThatDoesNotFitIsOutOfMemory) {
  Board board;
  board.os.AddFile(kReportPath, "kept");
  // This leaves 511 bytes free, one fewer than the 512-byte buffer of a disk file needs.
  board.run.memory.Acquire(board.run.memory.Free() - 511);
  EXPECT_EQ(ErrorOf([&] { board.Open(); }), 7);
  EXPECT_EQ(board.run.channels.Find(2), nullptr);
  EXPECT_EQ(board.os.OpenHandleCount(), 0);
  EXPECT_EQ(board.Content(), "kept");

  // A character device needs one byte.
  board.os.AddDevice(HostDevice::kSerial1);
  EXPECT_EQ(board.Open("COM1:").buffer.size(), 1u);
}

TEST(OpenReportTest, ReservedNamesOpenTheirDeviceAndCreateNothing) {
  Board board;
  board.os.AddDevice(HostDevice::kNull);
  // The extension does not turn the name into a file: nul.txt is still the device, so there is
  // nothing to cut.
  FileChannel& channel = board.Open("nul.txt");
  EXPECT_TRUE(channel.character_device);
  EXPECT_FALSE(channel.cut_pending);
  PutText(board.run, channel, "gone");
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.os.DeviceOutput(HostDevice::kNull), "gone");
  EXPECT_FALSE(board.os.Exists("/bbs/nul.txt"));

  // No printer on the host: unavailable, and no file called PRN appears.
  EXPECT_EQ(ErrorOf([&] { board.Open("PRN"); }), 68);
  EXPECT_FALSE(board.os.Exists("/bbs/PRN"));
  EXPECT_EQ(board.calls.Count(Call::kCreateFile), 0);
}

TEST(OpenReportTest, ADeviceThatRefusesRawModeIsADeviceError) {
  Board board;
  board.os.AddDevice(HostDevice::kSerial1);
  // The fault comes after the device has been opened, so the refusal has a handle and a buffer to
  // give back.
  board.faults.FailNext(Call::kSetRawMode, Condition::kIoError);
  EXPECT_EQ(ErrorOf([&] { board.Open("COM1:"); }), 57);
  EXPECT_EQ(board.run.channels.Find(2), nullptr);
  EXPECT_EQ(board.os.OpenHandleCount(), 0);
  EXPECT_EQ(board.run.memory.InUse(), 0u);
}

TEST(OpenReportTest, ConsWritesToStandardOutputUnchanged) {
  Board board;
  FileChannel& channel = board.Open("CONS:");
  EXPECT_EQ(channel.path, "CONS:");
  // The literal is split because b is a hex digit and would otherwise extend the \x1A escape.
  PutText(board.run, channel,
          "a\r\n\x1A"
          "b");
  ASSERT_EQ(board.Close(), 0);
  // CR and LF arrive as they were put, while the 0x1A byte is not among the output.
  EXPECT_EQ(board.os.StandardOutput(), "a\r\nb");
}

}  // namespace
}  // namespace brindlex
