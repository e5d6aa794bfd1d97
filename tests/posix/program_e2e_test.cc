// SPDX-License-Identifier: MIT
// The real executable at a terminal: the key wait after the error report, the
// break key, --check that never waits, a caller log typed on KYBD:, and
// --preview in the terminal's characters.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/posix/pty_session.h"
#include "support/test_support.h"

namespace brindlex::testing {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "Hit any key to return to system";

TEST_F(ProgramAtATerminal, KeyWaitAtATerminal) {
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

TEST_F(ProgramAtATerminal, NoKeyWaitWhenOneStreamIsRedirected) {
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

// KYBD: as the caller log at a terminal: the lines are typed, and Ctrl+Z at
// the start of a line ends the log (Ctrl+C and Ctrl+D are keys like others).
TEST_F(ProgramAtATerminal, CtrlZEndsALogTypedAtTheTerminal) {
  TempDir dir;
  WriteFileBytes(dir / "brindlex.dat", "KYBD:\r\nreport.txt\r\nBoard\r\n5\r\n");
  PtySession session(dir.path(), {});
  ASSERT_TRUE(session.WaitFor("KYBD:", 10s)) << session.Screen();
  ASSERT_TRUE(session.WaitUntilReadingTheTerminal(30s)) << session.Screen();
  session.Type(
      "CALLER #1\r\x03\x04JOHN DOE called at 10:15 on 09/16/91 on node 1 at 2400 baud  ok\r");
  session.Type("\x1A");
  EXPECT_EQ(session.Wait(10s), 0) << session.Screen();
  const std::string rule = std::string(60, '\xC4') + "\r\n";
  EXPECT_EQ(ReadFileBytes(dir / "report.txt"),
            rule + std::string(19, ' ') + "Board - last 1 callers\r\n" + rule +
                std::string(14, ' ') + "\x03\x04JOHN DOE - at 10:15 on 09/16/91.\r\n" + rule);
}

// At a terminal a run waits for a key after an error; a check never does.
TEST_F(ProgramAtATerminal, CheckNeverWaitsForAKey) {
  TempDir dir;
  PtyOptions options;
  options.arguments = {"--check"};
  PtySession session(dir.path(), options);
  EXPECT_EQ(session.Wait(10s), 255) << session.Screen();
  EXPECT_NE(session.Screen().find("At the open of brindlex.dat."), std::string::npos)
      << session.Screen();
  EXPECT_EQ(session.Screen().find("Hit any key"), std::string::npos) << session.Screen();
}

// At a terminal --preview shows the report in the terminal's characters,
// UTF-8 here, one line per report line (the terminal turns LF into CR LF,
// and the check's CR LF into CR CR LF).
TEST_F(ProgramAtATerminal, PreviewAtATerminal) {
  TempDir dir;
  std::filesystem::copy(SourcePath("examples/board"), dir.path(),
                        std::filesystem::copy_options::recursive);
  PtyOptions options;
  options.stdin_on_terminal = false;
  options.arguments = {"--preview"};
  PtySession session(dir.path(), options);
  EXPECT_EQ(session.Wait(10s), 0) << session.Screen();
  ASSERT_EQ(RunBrindlex(dir.path()).exit_status, 0);
  std::string expected;
  for (const char byte : ReadFileBytes(dir / "lastten.txt")) {
    if (byte == '\xC4') {
      expected += "\xE2\x94\x80";
    } else if (byte != '\r') {
      expected += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
  }
  EXPECT_TRUE(session.Screen().ends_with("ED KOWALSKI - at 21:50 on 09/11/91.\r\r\n" + expected))
      << session.Screen();
}

}  // namespace
}  // namespace brindlex::testing
