// The real executable in an empty directory: the console lines, the error
// report, the key wait at a terminal and the break key.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "support/pty_session.h"
#include "support/test_support.h"

namespace brindlex::testing {
namespace {

using namespace std::chrono_literals;

const std::string kStart =
    "\xFE Brindlex - last callers list generator\r\n\r\n\xFE Reading --> Brindlex.dat\r\n";
const std::string kMissingReport =
    "\r\nFile not found in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
const std::string kPrompt = "Hit any key to return to system";

bool DirectoryIsEmpty(const std::string& path) {
  return std::filesystem::is_empty(std::filesystem::path(path));
}

TEST(ProgramEndToEnd, EmptyDirectoryRedirected) {
  TempDir dir;
  const RunResult result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(std::regex_match(result.output, std::regex(kStart + kMissingReport)))
      << result.output;
  EXPECT_TRUE(DirectoryIsEmpty(dir.path())) << "no file is created";
}

TEST(ProgramEndToEnd, No87IsEchoedBeforeTheBanner) {
  TempDir dir;
  const RunResult result = RunBrindlex(dir.path(), "NO87=Coprocessor ignored");
  const std::string expected = "Coprocessor ignored\r\n" + kStart;
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
}

TEST(ProgramEndToEnd, KeyWaitAtATerminal) {
  TempDir dir;
  PtySession session(dir.path(), {});
  ASSERT_TRUE(session.WaitFor(kPrompt, 5s)) << session.Screen();
  // The prompt follows an empty line, and the process waits for the key. The
  // terminal's own output processing turns each LF into CR LF: drop those CRs.
  std::string screen = session.Screen();
  for (std::size_t at = screen.find("\r\r\n"); at != std::string::npos;
       at = screen.find("\r\r\n", at)) {
    screen.erase(at, 1);
  }
  EXPECT_NE(screen.find("\r\n\r\n" + kPrompt), std::string::npos) << screen;
  EXPECT_NE(session.Screen().find("\xE2\x96\xA0 Brindlex"), std::string::npos)
      << "the banner's block as UTF-8 on the screen";
  ASSERT_TRUE(session.WaitUntilReadingInput(30s)) << "the key wait never read a key";
  // The break key has no effect, at the prompt as during the run.
  session.Signal(SIGINT);
  session.Drain(200ms);
  EXPECT_TRUE(session.Running());
  ASSERT_TRUE(session.WaitUntilReadingInput(30s));
  session.Type("x");
  EXPECT_EQ(session.Wait(5s), 255);
}

TEST(ProgramEndToEnd, NoKeyWaitWhenOneStreamIsRedirected) {
  for (const bool stdin_on_terminal : {false, true}) {
    TempDir dir;
    PtyOptions options;
    options.stdin_on_terminal = stdin_on_terminal;
    options.stdout_on_terminal = !stdin_on_terminal;
    PtySession session(dir.path(), options);
    EXPECT_EQ(session.Wait(5s), 255) << "stdin on terminal: " << stdin_on_terminal;
    const std::string shown = stdin_on_terminal ? session.RedirectedOutput() : session.Screen();
    EXPECT_NE(shown.find("File not found"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kPrompt), std::string::npos);
  }
}

}  // namespace
}  // namespace brindlex::testing
