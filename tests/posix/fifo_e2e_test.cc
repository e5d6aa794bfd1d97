// SPDX-License-Identifier: MIT
// Named pipes (FIFOs) for real: reading one waits for a writer and goes on
// until the last writer closes; writing one waits for its reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kSettings = "callers.log\r\nreport.txt\r\nBoard\r\n5\r\n";
const std::string kLog =
    "CALLER #1\r\nFIRST CALLER called at 09:01 on 09/16/91 -- 2400 baud, node 1      \r\n"
    "   Read 3 messages\r\n"
    "CALLER #2\r\nSECOND CALLER called at 10:15 on 09/16/91 -- 9600 baud, node 2      \r\n";
const std::string kRule = std::string(60, '\xC4') + "\r\n";
const std::string kReport = kRule + std::string(19, ' ') + "Board - last 2 callers\r\n" + kRule +
                            std::string(14, ' ') + "SECOND CALLER - at 10:15 on 09/16/91.\r\n" +
                            std::string(14, ' ') + "FIRST CALLER - at 09:01 on 09/16/91.\r\n" +
                            kRule;

// The scheduler state of a process ('R', 'S', ...), or 0 when it is gone.
char StateOf(int pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
}

// Whether the run has shown that it reads `name` and now sleeps: once that
// line is out, the run can only sleep in the open (or a read) of that file.
bool SleepsReading(StartedRun& run, const std::string& name) {
  const std::string line = "\xFE Reading --> " + name + "\r\n";
  const std::string output = run.Output();
  return output.size() >= line.size() &&
         output.compare(output.size() - line.size(), line.size(), line) == 0 &&
         StateOf(run.pid()) == 'S';
}

// One end of a FIFO opened by the test. Opened without waiting: it only
// succeeds once the program holds the other end.
class FifoEnd {
 public:
  FifoEnd(const std::string& path, int mode) : fd_(open(path.c_str(), mode | O_NONBLOCK)) {
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~FifoEnd() { Close(); }
  FifoEnd(const FifoEnd&) = delete;
  FifoEnd& operator=(const FifoEnd&) = delete;

  bool is_open() const { return fd_ >= 0; }
  bool Write(const std::string& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Whether every byte written has been taken from the pipe.
  bool Drained() const {
    int pending = -1;
    return ioctl(fd_, FIONREAD, &pending) == 0 && pending == 0;
  }
  std::string ReadToEnd() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class FifoEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program that has already failed closes its end: the test's writes
    // then fail instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
  }
  void MakeFifo(const std::string& name) { ASSERT_EQ(mkfifo((dir_ / name).c_str(), 0666), 0); }

  TempDir dir_;
};

TEST_F(FifoEndToEnd, ReadingWaitsForALateWriter) {
  struct Case {
    std::string fifo;
    std::string shown;  // the name in the line shown before its open
  } const cases[] = {{"callers.log", "callers.log"}, {"brindlex.dat", "Brindlex.dat"}};
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", kSettings);
    WriteFileBytes(dir / "callers.log", kLog);
    std::filesystem::remove(dir / c.fifo);
    ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0666), 0);
    StartedRun run(dir.path());
    ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, c.shown) || run.Exited(); })) << c.fifo;
    // The writer comes half a second late; the run still waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(run.Exited()) << c.fifo << ": " << run.Output();
    FifoEnd writer(dir / c.fifo, O_WRONLY);
    ASSERT_TRUE(writer.is_open()) << c.fifo << ": the run no longer reads it";
    EXPECT_TRUE(writer.Write(c.fifo == "callers.log" ? kLog : kSettings));
    writer.Close();
    const RunResult result = run.Wait();
    EXPECT_EQ(result.exit_status, 0) << c.fifo << ": " << result.output;
    EXPECT_EQ(ReadFileBytes(dir / "report.txt"), kReport) << c.fifo;
  }
}

TEST_F(FifoEndToEnd, ReadingGoesOnUntilTheLastWriterCloses) {
  WriteFileBytes(dir_ / "brindlex.dat", kSettings);
  MakeFifo("callers.log");
  StartedRun run(dir_.path());
  ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, "callers.log") || run.Exited(); }));
  FifoEnd first(dir_ / "callers.log", O_WRONLY);
  FifoEnd second(dir_ / "callers.log", O_WRONLY);
  ASSERT_TRUE(first.is_open() && second.is_open()) << run.Output();
  // Pieces that end mid-record; after each one the program has taken every
  // byte and waits for more. The first writer's close ends nothing.
  const std::vector<std::size_t> cuts = {5, 30, kLog.size() / 2, kLog.size() - 3, kLog.size()};
  std::size_t from = 0;
  for (std::size_t piece = 0; piece < cuts.size(); ++piece) {
    FifoEnd& writer = piece < 2 ? first : second;
    ASSERT_TRUE(writer.Write(kLog.substr(from, cuts[piece] - from))) << piece;
    from = cuts[piece];
    ASSERT_TRUE(WaitUntil([&] { return writer.Drained() && StateOf(run.pid()) == 'S'; })) << piece;
    if (piece == 1) first.Close();
  }
  second.Close();
  const RunResult result = run.Wait();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(ReadFileBytes(dir_ / "report.txt"), kReport);
}

TEST_F(FifoEndToEnd, TheBreakKeyDoesNotEndTheWait) {
  WriteFileBytes(dir_ / "brindlex.dat", kSettings);
  MakeFifo("callers.log");
  StartedRun run(dir_.path());
  ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, "callers.log") || run.Exited(); }));
  ASSERT_EQ(kill(run.pid(), SIGINT), 0);
  FifoEnd writer(dir_ / "callers.log", O_WRONLY);
  ASSERT_TRUE(writer.is_open()) << run.Output();
  EXPECT_TRUE(writer.Write(kLog));
  writer.Close();
  const RunResult result = run.Wait();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(ReadFileBytes(dir_ / "report.txt"), kReport);
}

TEST_F(FifoEndToEnd, NoHandleLeftForTheReportAfterTheWait) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer run-time needs handles of its own";
#endif
  WriteFileBytes(dir_ / "brindlex.dat", kSettings);
  MakeFifo("callers.log");
  // Standard input, output and error and the caller log take every handle.
  StartedRun run(dir_.path(), [] {
    const rlimit limit = {4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, "callers.log") || run.Exited(); }));
  FifoEnd writer(dir_ / "callers.log", O_WRONLY);
  ASSERT_TRUE(writer.is_open()) << run.Output();
  writer.Write(kLog);
  writer.Close();
  const RunResult result = run.Wait();
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_NE(result.output.find("callers.log\r\n\r\nToo many files in module BRINDLEX at address "),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(FileExists(dir_ / "report.txt"));
}

// Whether an open file description other than the test's holds a write lock
// on the file.
bool WriteLocked(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  const bool locked = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type == F_WRLCK;
  close(fd);
  return locked;
}

// A run holds its report from its open to its close: a second run started
// meanwhile meets the lock at its own open (70) and leaves the report as it
// is. The first run is held in its read of a FIFO log, which comes after its
// report's open; the second names the same report through a link.
TEST_F(FifoEndToEnd, ASecondRunMeetsTheReportThatTheFirstHolds) {
  const std::string earlier = "an earlier report\r\n";
  WriteFileBytes(dir_ / "brindlex.dat", kSettings);
  MakeFifo("callers.log");
  WriteFileBytes(dir_ / "report.txt", earlier);
  TempDir second;
  WriteFileBytes(second / "brindlex.dat", kSettings);
  WriteFileBytes(second / "callers.log", kLog);
  ASSERT_EQ(symlink((dir_ / "report.txt").c_str(), (second / "report.txt").c_str()), 0);

  StartedRun first(dir_.path());
  std::optional<FifoEnd> writer;
  ASSERT_TRUE(WaitUntil([&] {
    writer.emplace(dir_ / "callers.log", O_WRONLY);
    return writer->is_open() || first.Exited();
  }));
  ASSERT_TRUE(WaitUntil([&] { return WriteLocked(dir_ / "report.txt") || first.Exited(); }))
      << first.Output();
  ASSERT_FALSE(first.Exited()) << first.Output();

  const RunResult meets = RunBrindlex(second.path());
  EXPECT_EQ(meets.exit_status, 255) << meets.output;
  EXPECT_NE(
      meets.output.find("callers.log\r\n\r\nPermission denied in module BRINDLEX at address "),
      std::string::npos)
      << meets.output;
  EXPECT_EQ(ReadFileBytes(dir_ / "report.txt"), earlier);

  ASSERT_TRUE(writer->Write(kLog));
  writer->Close();
  const RunResult result = first.Wait();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(ReadFileBytes(dir_ / "report.txt"), kReport);
  EXPECT_FALSE(WriteLocked(dir_ / "report.txt"));
}

TEST_F(FifoEndToEnd, WritingWaitsForTheReader) {
  WriteFileBytes(dir_ / "brindlex.dat", kSettings);
  WriteFileBytes(dir_ / "callers.log", kLog);
  MakeFifo("report.txt");
  StartedRun run(dir_.path());
  ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, "callers.log") || run.Exited(); }));
  FifoEnd reader(dir_ / "report.txt", O_RDONLY);
  ASSERT_TRUE(reader.is_open());
  EXPECT_EQ(reader.ReadToEnd(), kReport);
  const RunResult result = run.Wait();
  EXPECT_EQ(result.exit_status, 0) << result.output;
}

// Read from a FIFO a 0x1A is data, except where a line that is no detail
// line would start: there it ends the log, and the run completes.
TEST_F(FifoEndToEnd, A0x1AEndsTheLogOnlyWhereALineWouldStart) {
  const std::string first = "FIRST CALLER called at 09:01 on 09/16/91 -- 2400 baud, node 1      ";
  const std::string second =
      "CALLER #2\r\nSECOND CALLER called at 10:15 on 09/16/91 -- 9600 baud, node 2      \r\n";
  const auto report = [](const std::vector<std::string>& newest_first) {
    std::string bytes = kRule + std::string(19, ' ') + "Board - last " +
                        std::to_string(newest_first.size()) + " callers\r\n" + kRule;
    for (const std::string& entry : newest_first) bytes += std::string(14, ' ') + entry + "\r\n";
    return bytes + kRule;
  };
  struct Case {
    const char* what;
    std::string log;
    std::string report;
  } const cases[] = {
      {"at a line's start", "CALLER #1\r\n" + first + "\r\n\x1A\r\n" + second,
       report({"FIRST CALLER - at 09:01 on 09/16/91."})},
      {"first in a detail line", "CALLER #1\r\n\x1A" + first + "\r\n" + second,
       report({"SECOND CALLER - at 10:15 on 09/16/91.",
               "\x1A"
               "FIRST CALLER - at 09:01 on 09/16/91."})},
      {"inside a line", "CALLER #1\r\n" + first + "\r\n   Read\x1A 3 messages\r\n" + second,
       kReport},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", kSettings);
    ASSERT_EQ(mkfifo((dir / "callers.log").c_str(), 0666), 0);
    StartedRun run(dir.path());
    ASSERT_TRUE(WaitUntil([&] { return SleepsReading(run, "callers.log") || run.Exited(); }))
        << c.what;
    FifoEnd writer(dir / "callers.log", O_WRONLY);
    ASSERT_TRUE(writer.is_open()) << c.what << ": " << run.Output();
    EXPECT_TRUE(writer.Write(c.log)) << c.what;
    writer.Close();
    const RunResult result = run.Wait();
    EXPECT_EQ(result.exit_status, 0) << c.what << ": " << result.output;
    EXPECT_EQ(ReadFileBytes(dir / "report.txt"), c.report) << c.what;
  }
}

}  // namespace
}  // namespace brindlex::testing
