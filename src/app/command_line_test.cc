// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::HostConventions;

// The command of each command line, on a host where only '-' begins an
// option and on one where '/' does too.
TEST(CommandLineTest, TheCommandOfEachCommandLine) {
  // Each row holds one command line and the result expected under either host convention, so a row
  // whose two results differ shows what slash_options changes.
  struct Case {
    std::vector<std::string_view> arguments;
    Command dash;   // '-' only
    Command slash;  // '-' and '/'
  };
  // The rows with "--whole-report" followed by "--help" or "--" show that FILE is taken before it
  // can count as an option: "--" there does not end the options, and the "x" after it is just
  // ignored. "--chek" before "--help" shows that help wins over a refusal.
  const Case cases[] = {
      {{}, Command::kRun, Command::kRun},
      {{"1"}, Command::kRun, Command::kRun},
      {{"-"}, Command::kRun, Command::kRun},
      {{""}, Command::kRun, Command::kRun},
      {{"--check"}, Command::kCheck, Command::kCheck},
      {{"1", "--check", "2"}, Command::kCheck, Command::kCheck},
      {{"--preview"}, Command::kPreview, Command::kPreview},
      {{"--check", "--preview"}, Command::kPreview, Command::kPreview},
      {{"--help"}, Command::kHelp, Command::kHelp},
      {{"--version"}, Command::kVersion, Command::kVersion},
      {{"--version", "--help"}, Command::kVersion, Command::kVersion},
      {{"--help", "--version"}, Command::kHelp, Command::kHelp},
      {{"--chek", "--help"}, Command::kHelp, Command::kHelp},
      {{"--chek"}, Command::kRefused, Command::kRefused},
      {{"-h"}, Command::kRefused, Command::kRefused},
      {{"--check=1"}, Command::kRefused, Command::kRefused},
      {{"--check", "-x"}, Command::kRefused, Command::kRefused},
      {{"--"}, Command::kRun, Command::kRun},
      {{"--", "--help"}, Command::kRun, Command::kRun},
      {{"--", "--chek"}, Command::kRun, Command::kRun},
      {{"--check", "--", "-x"}, Command::kCheck, Command::kCheck},
      {{"/?"}, Command::kRun, Command::kHelp},
      {{"/x"}, Command::kRun, Command::kRefused},
      {{"/"}, Command::kRun, Command::kRefused},
      {{"/check"}, Command::kRun, Command::kRefused},
      {{"--check", "/x"}, Command::kCheck, Command::kRefused},
      {{"--whole-report", "r.txt"}, Command::kWholeReport, Command::kWholeReport},
      {{"1", "--whole-report", "/r.txt", "2"}, Command::kWholeReport, Command::kWholeReport},
      {{"--whole-report", "--help"}, Command::kWholeReport, Command::kWholeReport},
      {{"--whole-report", "--", "x"}, Command::kWholeReport, Command::kWholeReport},
      {{"--whole-report"}, Command::kRefused, Command::kRefused},
      {{"--whole-report", "a", "--whole-report", "b"}, Command::kRefused, Command::kRefused},
      {{"--whole-report", "a", "--check"}, Command::kRefused, Command::kRefused},
      {{"--preview", "--whole-report", "a"}, Command::kRefused, Command::kRefused},
      {{"--whole-report", "a", "-x"}, Command::kRefused, Command::kRefused},
      {{"--whole-report", "a", "--version"}, Command::kVersion, Command::kVersion},
      {{"--", "--whole-report"}, Command::kRun, Command::kRun},
  };
  // CommandOf is called without a file here, so the --whole-report rows also cover the null
  // pointer.
  for (const Case& c : cases) {
    // The arguments are put in quotes for the failure message, so that an empty argument shows as
    // '' and the failing row can be told from the others.
    std::string shown;
    for (const std::string_view argument : c.arguments) shown += " '" + std::string(argument) + "'";
    // Of the conventions, CommandOf reads only slash_options; the line end merely fills the
    // struct.
    EXPECT_EQ(CommandOf(c.arguments, HostConventions{false, "\n"}), c.dash) << shown;
    EXPECT_EQ(CommandOf(c.arguments, HostConventions{true, "\r\n"}), c.slash) << shown;
  }
}

// --whole-report's FILE is the argument after it, whatever it looks like.
TEST(CommandLineTest, TheFileOfWholeReportIsTheNextArgument) {
  // Anywhere else on this host "-r" would be refused, "--" would end the options and "/?" would
  // ask for help. The empty name counts as a FILE too, since only a missing argument is refused.
  for (const std::string_view name : {"r.txt", "-r", "--", "/?", ""}) {
    // The plain arguments on both sides show that the name is taken by its place after the option,
    // not by its place on the command line.
    const std::vector<std::string_view> arguments = {"x", "--whole-report", name, "y"};
    // A start value that is none of the names, so that the empty name passes only if CommandOf
    // really stored it.
    std::string_view file = "unset";
    EXPECT_EQ(CommandOf(arguments, HostConventions{true, "\r\n"}, &file), Command::kWholeReport);
    EXPECT_EQ(file, name);
  }
}

// Covers RunCommand's refusal path: the exit status, both output streams and the absence of any
// trace of a run.
TEST(CommandLineTest, ARefusedCommandLineWritesOnlyItsUsageToStandardError) {
  platform::FakePlatform os;
  // With a configuration that names a log and a report in place, the missing r.txt checked at the
  // end says more than it would on an empty disk.
  os.AddFile("/bbs/brindlex.dat", "callers.log\r\nr.txt\r\nB\r\n1\r\n");
  // The number is written out rather than taken from kUsageExitStatus, so a change of the constant
  // fails here.
  EXPECT_EQ(RunCommand(os, Command::kRefused), 2);
  EXPECT_EQ(os.StandardOutput(), "");
  // Spelled out instead of compared with kRefusalText, so that any change of the wording has to be
  // made here as well.
  EXPECT_EQ(os.StandardError(),
            "Usage: brindlex [--check | --preview | --whole-report FILE | --help | --version]\n"
            "Try 'brindlex --help'.\n");
  // No file handle may remain open after the refusal.
  EXPECT_EQ(os.OpenHandleCount(), 0);
  EXPECT_FALSE(os.Exists("/bbs/r.txt"));
}

}  // namespace
}  // namespace brindlex
