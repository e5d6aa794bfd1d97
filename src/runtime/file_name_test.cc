// SPDX-License-Identifier: MIT
#include "runtime/file_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/run_time_error.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::Condition;
using platform::FakePlatform;

// The DOS path, or "error N".
std::string Resolve(platform::Platform& os, const std::string& name) {
  // An error becomes a text like any path, so one EXPECT_EQ can compare both outcomes: "D:x" gives
  // "error 68" where the host has no drive D. An exception of another type is not caught and fails
  // the test.
  try {
    return ResolveFileName(os, name).dos_path;
  } catch (const RunTimeError& error) {
    return "error " + std::to_string(error.number());
  }
}

// The host path of a file to be read.
std::string OpenPath(platform::Platform& os, const ResolvedName& name) {
  // The refused call matters only when a directory on the way cannot be listed: it decides which
  // error number the lookup raises. The tests that use this helper expect a path, so reading
  // serves for all of them.
  return HostPathForOpen(os, name, RefusedCall::kOpenForReading);
}

// Every component as dos|written, with '*' marking one from the current directory.
std::string Components(const ResolvedName& name) {
  std::string out;
  for (const ResolvedName::Component& component : name.components) {
    if (!out.empty()) out += ' ';
    // Both spellings are shown because they can differ by more than capitals: "callerlogs" gives
    // "CALLERLO.GS|callerlo.gs", with the 8.3 change in each. An empty last component leaves a
    // bare "|".
    out += component.dos + "|" + component.written;
    if (component.host) out += '*';
  }
  return out;
}

// Covers the DOS side alone: no file is added, so no expected path can depend on what exists on
// the host. The forms a name can take are a drive or none, then a path from the root or from the
// current directory, which is put in front.
TEST(ResolveFileNameTest, BuildsTheDosPathByTheNameRules) {
  struct Case {
    std::string name;
    std::string expected;  // the DOS path or "error N"
  };
  // The 8.3 cases follow from one rule: a ninth byte without a point gets one put before it. So
  // "CALLERLOGS" splits into CALLERLO and GS, while "CALLERLOGS.TXT" then meets a second point and
  // fails. Bytes after the third of an extension are dropped, which is why "ABCDEFGHIJKLMN" ends
  // in IJK. Directories follow the same rule as the last component.
  const std::vector<Case> cases = {
      // Drive and current directory.
      {"callers.log", "C:\\BBS\\CALLERS.LOG"},
      {"CALLERS.LOG", "C:\\BBS\\CALLERS.LOG"},
      {".\\callers.log", "C:\\BBS\\CALLERS.LOG"},
      {"brindlex.dat", "C:\\BBS\\BRINDLEX.DAT"},
      {"..\\LOGS\\x.y", "C:\\LOGS\\X.Y"},
      {"c:/Logs/Today.Log", "C:/LOGS/TODAY.LOG"},
      {"C:today.log", "C:\\BBS\\TODAY.LOG"},
      {"\\today.log", "C:\\TODAY.LOG"},
      {"d:/Logs/Today.Log", "error 68"},
      {"D:x", "error 68"},
      {"1:x", "error 68"},
      {"::x", "error 68"},
      // Capitals: ASCII letters only; every other byte is copied unchanged.
      {"a b\x7f", "C:\\BBS\\A B\x7f"},
      {"\x82t\xe9.\xff", "C:\\BBS\\\x82T\xe9.\xff"},
      // The 8.3 rule.
      {"CALLERLOGS", "C:\\BBS\\CALLERLO.GS"},
      {"callerlogs", "C:\\BBS\\CALLERLO.GS"},
      {"CALLERLOGS.TXT", "error 64"},
      {"CALLS.TEXT", "C:\\BBS\\CALLS.TEX"},
      {"ABCDEFGHIJKLMN", "C:\\BBS\\ABCDEFGH.IJK"},
      {"ABCDEFGH.", "C:\\BBS\\ABCDEFGH."},
      {"ABCDEFGH.IJKL", "C:\\BBS\\ABCDEFGH.IJK"},
      {"CALLS.TEXT.OLD", "error 64"},
      {"A.B.C", "error 64"},
      {"LONGDIRECTORY\\x", "C:\\BBS\\LONGDIRE.CTO\\X"},
      // Forbidden bytes.
      {"call\ters.log", "error 64"},
      {"callers,log", "error 64"},
      {"\"callers.log\"", "error 64"},
      {"c:\\bbs:x", "error 64"},
      // Wildcards pass here; OpenForInput refuses them in the last component.
      {"*.LOG", "C:\\BBS\\*.LOG"},
      {"call?rs.*", "C:\\BBS\\CALL?RS.*"},
      {"LOG*\\x", "C:\\BBS\\LOG*\\X"},
      // Points.
      {"logs\\.\\x", "C:\\BBS\\LOGS\\X"},
      {"logs\\..\\x", "C:\\BBS\\X"},
      {"a\\b\\..\\..\\..\\x", "C:\\X"},
      {"..\\..\\x", "error 64"},
      {"\\..\\x", "error 64"},
      {"c:..", "C:\\"},
      {".", "C:\\BBS\\"},
      {"logs\\..", "C:\\BBS\\"},
      {"...", "error 64"},
      {".LOG", "error 64"},
      {"..x", "error 64"},
      {"logs\\.x", "error 64"},
      // Separators: both kinds kept as written; a doubled one adds nothing.
      {"a/b\\c", "C:\\BBS\\A/B\\C"},
      {"logs\\\\x", "C:\\BBS\\LOGS\\X"},
      {"//x", "C:/X"},
      {"logs\\", "C:\\BBS\\LOGS\\"},
      {"\\", "C:\\"},
      {"C:", "C:\\BBS\\"},
  };
  for (const Case& c : cases) {
    // A new platform for each name, so that no case sees state left by an earlier one.
    FakePlatform os;
    os.SetCurrentDirectory("/bbs");
    EXPECT_EQ(Resolve(os, c.name), c.expected) << "name: " << c.name;
  }
}

// Tries 32 control bytes and 11 printable ones, each in three positions, then makes sure that the
// rest of the ASCII range is let through.
TEST(ResolveFileNameTest, RefusesEveryControlByteAndTheElevenForbiddenBytes) {
  std::string refused;
  // Appended one at a time because the first is a zero byte, which would end a C string; the
  // std::string counts it like any other.
  for (int byte = 0; byte < 0x20; ++byte) refused.push_back(static_cast<char>(byte));
  refused += "\"+,:;<=>[]|";
  for (char byte : refused) {
    FakePlatform os;
    // The byte stands first, third or fifth, never second. That matters for the colon: in second
    // place it marks a drive, and "1:x" is error 68 instead of 64. The third name puts the byte in
    // a directory, so the check is not limited to the last component.
    for (const std::string& name : {std::string(1, byte) + "x", "ab" + std::string(1, byte),
                                    "logs" + std::string(1, byte) + "\\x"}) {
      // The cast through unsigned char makes the byte print as a hexadecimal number; a plain char
      // would print as a character.
      EXPECT_EQ(Resolve(os, name), "error 64")
          << "byte 0x" << std::hex << static_cast<int>(static_cast<unsigned char>(byte));
    }
  }
  // Every other byte below 0x80 passes into the base.
  for (int byte = 0x20; byte < 0x80; ++byte) {
    const char c = static_cast<char>(byte);
    // The point and the two separators are left out because they shape the path instead of passing
    // into a base. The wildcards and 0x7F stay in.
    if (refused.find(c) != std::string::npos || c == '.' || c == '\\' || c == '/') continue;
    FakePlatform os;
    EXPECT_NE(Resolve(os, std::string("x") + c), "error 64") << "byte 0x" << std::hex << byte;
  }
}

// A name from the root through 13 directories of 8 bytes: its path has
// 3 + 13 * 9 = 120 bytes before `last`.
std::string DeepName(const std::string& last) {
  // Starting at the root keeps the current directory out of the count. The text built here has 118
  // bytes before `last`; the drive "C:" adds the other two.
  std::string name = "\\";
  for (int i = 0; i < 13; ++i) name += "ABCDEFGH\\";
  return name + last;
}

// The limit holds for the path while it grows, not just for the finished one.
// DeepName("ABCDEFGH\\.") would end at 129 bytes once its point is dropped, but the point is the
// 130th byte when it goes in, so the name fails. Bytes that are never put in, such as a fourth
// extension byte or a doubled separator, cost nothing.
TEST(ResolveFileNameTest, LimitsThePathTo129BytesAsTheyAreAdded) {
  struct Case {
    std::string name;
    std::string error;  // "" when the name resolves
  };
  const std::vector<Case> cases = {
      {DeepName("ABCDEF.XY"), ""},           // 129 bytes
      {DeepName("ABCDEF.XYZ"), "error 64"},  // 130 bytes
      {DeepName("ABCDE.XYZW"), ""},          // the dropped W never counts
      {DeepName("ABCDEFGH\\"), ""},          // 129, ending in a separator
      {DeepName("ABCDEFGH\\X"), "error 64"},
      {DeepName("ABCDEFGH\\\\"), ""},         // a doubled separator adds no byte
      {DeepName("ABCDEFGH\\."), "error 64"},  // the point is put in before it is dropped
      {DeepName("ABCDEFG\\.."), "error 64"},  // the second point would be the 130th
      {DeepName("ABCDEFG\\."), ""},           // 129 with the point, then dropped
      {DeepName("ABCDEFGHI"), "error 64"},    // the inserted point is the 129th, I the 130th
      {DeepName("ABCDEFGH"), ""},             // 128
  };
  for (const Case& c : cases) {
    FakePlatform os;
    const std::string got = Resolve(os, c.name);
    if (c.error.empty()) {
      EXPECT_LE(got.size(), 129u) << c.name;
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix. It is needed beside the length check, which a short text such as "error 64" would
      // pass too.
      EXPECT_EQ(got.rfind("C:\\ABCDEFGH\\", 0), 0u) << c.name << " -> " << got;
    } else {
      EXPECT_EQ(got, c.error) << c.name;
    }
  }
  FakePlatform os;
  EXPECT_EQ(Resolve(os, DeepName("ABCDEF.XY")).size(), 129u);
  // The dropped point leaves the separator before it in place: 120 bytes, seven letters and the
  // separator make 128.
  EXPECT_EQ(Resolve(os, DeepName("ABCDEFG\\.")), "C:" + DeepName("ABCDEFG\\"));
}

// The current directory enters the path in full. Were it cut to 8.3 like a typed name, 126 letters
// would shrink to 12 bytes and both failing names would fit.
TEST(ResolveFileNameTest, ALongCurrentDirectoryCountsTowardsTheLimit) {
  FakePlatform os;
  const std::string directory = "/" + std::string(126, 'd');  // "C:\" + 126 + "\" = 130
  os.SetCurrentDirectory(directory);
  EXPECT_EQ(Resolve(os, "x"), "error 64");
  // A name from the root leaves the long directory out, so it resolves on the same platform.
  EXPECT_EQ(Resolve(os, "\\x"), "C:\\X");
  // One letter fewer gives 3 + 125 + 1 = 129 bytes: the directory alone just fits, and any further
  // byte is the 130th.
  os.SetCurrentDirectory("/" + std::string(125, 'd'));
  EXPECT_EQ(Resolve(os, "C:").size(), 129u);
  EXPECT_EQ(Resolve(os, "x"), "error 64");
}

// Follows the two spellings of each component. Those of the current directory carry the host's own
// spelling and are marked; those from the name carry what was typed and are not.
TEST(ResolveFileNameTest, TakesTheCurrentDirectoryInCapitalsWithItsHostSpelling) {
  FakePlatform os;
  os.SetCurrentDirectory("/Srv/bbs.Main");
  const ResolvedName name = ResolveFileName(os, "Logs\\callerlogs");
  EXPECT_EQ(name.dos_path, "C:\\SRV\\BBS.MAIN\\LOGS\\CALLERLO.GS");
  EXPECT_EQ(Components(name), "SRV|Srv* BBS.MAIN|bbs.Main* LOGS|Logs CALLERLO.GS|callerlo.gs");

  // The two points remove BBS.MAIN as a whole component, host spelling included, and leave the
  // mark on SRV untouched.
  EXPECT_EQ(Components(ResolveFileName(os, "..\\x.y")), "SRV|Srv* X.Y|x.y");
  // From the root nothing comes from the current directory, so no component is marked.
  EXPECT_EQ(Components(ResolveFileName(os, "c:/A/b.c")), "A|A B.C|b.c");
  // A name that stops at a directory still gets a last component, an empty one. It is what puts
  // the closing separator on the path.
  EXPECT_EQ(Components(ResolveFileName(os, "C:")), "SRV|Srv* BBS.MAIN|bbs.Main* |");

  os.SetCurrentDirectory("/");
  const ResolvedName at_root = ResolveFileName(os, "x");
  EXPECT_EQ(at_root.dos_path, "C:\\X");
  EXPECT_EQ(Components(at_root), "X|x");
  // At the root there is no component left for the two points to remove.
  EXPECT_EQ(Resolve(os, "..\\x"), "error 64");
}

// Separates what each form of name needs: a drive that answers, a current drive when no letter is
// given, and a current directory when the path does not start at the root. A missing one is error
// 68, but only for the names that need it.
TEST(ResolveFileNameTest, AnUnknownDriveOrCurrentDirectoryIsDeviceUnavailable) {
  for (const char* name : {"c:\\x", "x"}) {
    FakePlatform os;
    platform::FaultInjector faults(os);
    // Both names reach this query, the one with a drive letter and the one that takes the current
    // drive.
    faults.FailNext(Call::kQueryDrive, Condition::kDeviceUnavailable);
    EXPECT_EQ(Resolve(faults, name), "error 68") << name;
  }
  {
    FakePlatform os;
    os.SetCurrentDirectory("");
    EXPECT_EQ(Resolve(os, "x"), "error 68");
    EXPECT_EQ(Resolve(os, "C:x"), "error 68");
    // A name from the root needs no current directory.
    EXPECT_EQ(Resolve(os, "C:\\x"), "C:\\X");
  }
  {
    // A current drive that cannot be determined matters only to a name without one.
    FakePlatform os;
    os.SetCurrentDrive(std::nullopt);
    EXPECT_EQ(Resolve(os, "x"), "error 68");
    // Starting at the root replaces the current directory but not the drive: the path still needs
    // a letter in front.
    EXPECT_EQ(Resolve(os, "\\x"), "error 68");
    EXPECT_EQ(Resolve(os, "c:x"), "C:\\BBS\\X");
  }
  {
    // A letter that names no drive of the host, asked about by its letter.
    FakePlatform os;
    platform::CallRecorder calls(os);
    EXPECT_EQ(Resolve(calls, "e:\\x"), "error 68");
    // An assertion, since the lines below index the first call. Exactly one call also shows that
    // resolving stops at the refused drive and does not go on to ask for its current directory.
    ASSERT_EQ(calls.Calls().size(), 1u) << calls.Describe();
    EXPECT_EQ(calls.Calls()[0].call, Call::kQueryDrive);
    // The query carries the letter as a capital, though the name has it small.
    EXPECT_EQ(calls.Calls()[0].path, "E:");
    EXPECT_EQ(calls.Calls()[0].result, Condition::kDeviceUnavailable);
  }
}

TEST(ResolveFileNameTest, AnotherDriveHasItsOwnCurrentDirectory) {
  FakePlatform os;
  // Drive D has its root at /mnt/d and its current directory one level below, while C stays the
  // current drive. A name with D: and no leading separator must therefore start in LOGS, not in
  // BBS.
  os.AddDrive('D', "/mnt/d", "/mnt/d/Logs");
  os.AddFile("/mnt/d/Logs/Today.Log", "x");
  struct Case {
    std::string name;
    std::string dos_path;
    std::string host_path;
  };
  const std::vector<Case> cases = {
      {"d:/Logs/Today.Log", "D:/LOGS/TODAY.LOG", "/mnt/d/Logs/Today.Log"},
      {"D:today.log", "D:\\LOGS\\TODAY.LOG", "/mnt/d/Logs/Today.Log"},
      {"d:..\\x", "D:\\X", "/mnt/d/x"},
      {"D:", "D:\\LOGS\\", "/mnt/d/Logs/"},
      {"today.log", "C:\\BBS\\TODAY.LOG", "/bbs/today.log"},
  };
  for (const Case& c : cases) {
    const ResolvedName name = ResolveFileName(os, c.name);
    EXPECT_EQ(name.dos_path, c.dos_path) << c.name;
    // The host path hangs from the drive's root: "d:..\\x" leaves Logs, becomes D:\X and then
    // /mnt/d/x. For "D:" the empty last component gives the closing slash.
    EXPECT_EQ(OpenPath(os, name), c.host_path) << c.name;
  }
  // The second step up would leave the root of D. It is refused, though the host directory /mnt/d
  // has a parent.
  EXPECT_EQ(Resolve(os, "d:..\\..\\x"), "error 64");
}

// The account tells which rule refused a name, on the component it
// refused, and which components the 8.3 rules changed on the way; every
// name it calls refused is one that ResolveFileName refuses with 64.
TEST(NameAccountTest, TellsTheRuleThatRefusedAndWhatThe83RulesChanged) {
  struct Case {
    std::string name;
    NameRule broken;
    std::string at;       // refused: the component as written|as the rules made it
    std::string changed;  // the changed components, as written|as the rules made them
  };
  const std::vector<Case> cases = {
      {"callers.log", NameRule::kNone, "", ""},
      {"LASTCALLERS", NameRule::kNone, "", "LASTCALLERS|LASTCALL.ERS"},
      {"calls.text", NameRule::kNone, "", "calls.text|CALLS.TEX"},
      {"My BBS & Co\\CALLERS.LOG", NameRule::kNone, "", "My BBS & Co|MY BBS &. CO"},
      {"c:\\longfoldername\\..\\x", NameRule::kNone, "", ""},
      {"lastcallers.txt", NameRule::kLongBase, "lastcallers.txt|LASTCALL.ERS", ""},
      {"logs\\long folder.x\\a", NameRule::kLongBase, "long folder.x|LONG FOL.DER", ""},
      {"a.b.c", NameRule::kSecondPoint, "a.b.c|A.B", ""},
      {"LONGFOLDER\\a.b.c", NameRule::kSecondPoint, "a.b.c|A.B", "LONGFOLDER|LONGFOLD.ER"},
      {"x+y.txt", NameRule::kForbiddenByte, "x+y.txt|X", ""},
      {".log", NameRule::kLeadingPoints, ".log|.", ""},
      {"..\\..\\..\\x", NameRule::kAboveRoot, "..|..", ""},
      {"\\..", NameRule::kAboveRoot, "..|..", ""},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    os.SetCurrentDirectory("/bbs");
    const std::optional<NameAccount> account = AccountOfName(os, c.name);
    ASSERT_TRUE(account) << c.name;
    EXPECT_EQ(account->broken, c.broken) << c.name;
    EXPECT_EQ(Resolve(os, c.name).starts_with("error"), c.broken != NameRule::kNone) << c.name;
    if (c.broken != NameRule::kNone) {
      EXPECT_EQ(account->at.written + "|" + account->at.dos, c.at) << c.name;
    }
    std::string changed;
    for (const ComponentAccount& component : account->changed) {
      changed += (changed.empty() ? "" : " ") + component.written + "|" + component.dos;
    }
    EXPECT_EQ(changed, c.changed) << c.name;
  }
  FakePlatform os;
  EXPECT_EQ(AccountOfName(os, "x\tab")->byte, '\t');
  EXPECT_EQ(AccountOfName(os, "D:x"), std::nullopt) << "68 is no name rule's";
  // A path too long is counted to its end, and the current directory's
  // part of it told apart.
  os.SetCurrentDirectory("/" + std::string(140, 'd'));
  const std::optional<NameAccount> deep = AccountOfName(os, "brindlex.dat");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->broken, NameRule::kTooLong);
  EXPECT_EQ(deep->length, 3 + 140 + 1 + 12u);
  EXPECT_EQ(deep->directory_length, 3 + 140 + 1u);
  EXPECT_EQ(AccountOfName(os, "\\brindlex.dat")->broken, NameRule::kNone);
}

TEST(NameAccountTest, FindsTheComponentThatTheHostCannotHold) {
  FakePlatform os;
  os.SetCurrentDirectory("/bbs");
  EXPECT_EQ(HostRefusedComponent(os, ResolveFileName(os, "logs\\x.txt")), std::nullopt);
  // "bbs" is the first component, from the current directory.
  EXPECT_EQ(HostRefusedComponent(os, ResolveFileName(os, "logs\\ .\\x.txt")), 2u);
  EXPECT_EQ(HostRefusedComponent(os, ResolveFileName(os, "logs. \\x.")), std::nullopt);
}

// Each component is looked up in the directory found for the one before it. One without a match
// keeps its written spelling, and the rest of the path is still built after it.
TEST(HostPathTest, FindsExistingFilesWhateverTheirLetterCase) {
  FakePlatform os;
  os.SetCurrentDirectory("/bbs");
  os.AddFile("/bbs/Callers.Log", "x");
  os.AddFile("/Logs/Today.Log", "x");
  os.AddFile("/bbs/Sub/Deep/Data.Txt", "x");
  struct Case {
    std::string name;
    std::string host_path;
  };
  // Points are worked out before the host is asked: "sub\\deep\\..\\DEEP\\data.txt" is looked up
  // as sub, DEEP, data.txt. "logs\\" stays small because the existing Logs directory is at the
  // root, not in /bbs.
  const std::vector<Case> cases = {
      {"callers.log", "/bbs/Callers.Log"},
      {"CALLERS.LOG", "/bbs/Callers.Log"},
      {".\\callers.log", "/bbs/Callers.Log"},
      {"C:\\BBS\\callers.LOG", "/bbs/Callers.Log"},
      {"c:/logs/today.log", "/Logs/Today.Log"},
      {"..\\LOGS\\TODAY.LOG", "/Logs/Today.Log"},
      {"sub\\deep\\..\\DEEP\\data.txt", "/bbs/Sub/Deep/Data.Txt"},
      {"new.txt", "/bbs/new.txt"},               // no match: as written
      {"nodir\\New.Txt", "/bbs/nodir/New.Txt"},  // a missing directory likewise
      {"logs\\", "/bbs/logs/"},
      {"sub\\", "/bbs/Sub/"},
      {"\\", "/"},
      {"sub\\\\deep\\data.txt", "/bbs/Sub/Deep/Data.Txt"},
  };
  for (const Case& c : cases) {
    const ResolvedName name = ResolveFileName(os, c.name);
    EXPECT_EQ(OpenPath(os, name), c.host_path) << "name: " << c.name;
  }
}

// Several files can match one DOS name on a case-sensitive host, and the choice must not depend on
// the order of a listing.
TEST(HostPathTest, PrefersTheWrittenSpellingThenTheDosSpellingThenByteOrder) {
  FakePlatform os;
  os.SetCurrentDirectory("/bbs");
  os.AddFile("/bbs/report.txt", "x");
  os.AddFile("/bbs/REPORT.TXT", "x");
  os.AddFile("/bbs/Report.Txt", "x");
  os.AddFile("/bbs/data.LOG", "x");
  os.AddFile("/bbs/Data.Log", "x");
  os.AddFile("/bbs/DaTa.log", "x");
  os.AddFile("/bbs/Data.Logs", "x");
  struct Case {
    std::string name;
    std::string host_path;
  };
  // "rePort.txt" exists in no such spelling, so the all-capitals file wins. "DATA.log" has no
  // all-capitals file either; among data.LOG, Data.Log and DaTa.log the lowest in byte order is
  // DaTa.log, since D sorts before d and T before t.
  const std::vector<Case> cases = {
      {"report.txt", "/bbs/report.txt"}, {"Report.Txt", "/bbs/Report.Txt"},
      {"rePort.txt", "/bbs/REPORT.TXT"}, {"DATA.log", "/bbs/DaTa.log"},
      {"Data.LOG", "/bbs/DaTa.log"},     {"data.LOG", "/bbs/data.LOG"},
  };
  for (const Case& c : cases) {
    const ResolvedName name = ResolveFileName(os, c.name);
    EXPECT_EQ(OpenPath(os, name), c.host_path) << "name: " << c.name;
  }
}

// Guards against looking the current directory up again by its DOS name, which could lead to a
// different directory that differs only in letter case.
TEST(HostPathTest, KeepsTheHostSpellingOfTheCurrentDirectory) {
  FakePlatform os;
  os.SetCurrentDirectory("/Srv/BBS");
  os.AddFile("/srv/bbs/x.txt", "x");  // another directory on a case-sensitive host
  os.AddFile("/Srv/Logs/A.Log", "x");
  // The file exists only under /srv/bbs, yet the path stays in /Srv/BBS, and the name, unmatched
  // there, is kept as written.
  EXPECT_EQ(OpenPath(os, ResolveFileName(os, "x.txt")), "/Srv/BBS/x.txt");
  // After the step up, Srv keeps its host spelling; logs and a.log come from the typed name and
  // are looked up as usual.
  EXPECT_EQ(OpenPath(os, ResolveFileName(os, "..\\logs\\a.log")), "/Srv/Logs/A.Log");
  // Named from the root, the same directories are looked up like any others.
  EXPECT_EQ(OpenPath(os, ResolveFileName(os, "\\srv\\bbs\\X.TXT")), "/srv/bbs/x.txt");
  // SRV matches both srv and Srv; neither is the written or the DOS spelling, so byte order picks
  // Srv. That directory holds no x.txt, so X.TXT stays as written.
  EXPECT_EQ(OpenPath(os, ResolveFileName(os, "\\SRV\\BBS\\X.TXT")), "/Srv/BBS/X.TXT");
}

// A listing is needed only when neither the written nor the DOS spelling exists. If it is refused
// then, the error number depends on the reason and on the call that wanted the path: an I/O error
// is 53 for reading but 67 for writing or creating.
TEST(HostPathTest, ADirectoryThatCannotBeListedFailsTheLookupAsTheOpenWould) {
  struct Case {
    Condition reason;  // why /bbs/sub cannot be listed
    int reading;       // the error for a file to be read
    int writing;       // for an existing file to be written
    int creating;      // for a directory on the way to a new file
  } const cases[] = {
      {Condition::kIoError, 53, 67, 67},
      {Condition::kAccessDenied, 75, 75, 75},
      {Condition::kTooManyFiles, 67, 67, 67},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    os.AddFile("/bbs/sub/Callers.Log", "x");
    os.AddFile("/bbs/sub/deep/callers.log", "x");
    // Only the listing of /bbs/sub fails; its files can still be found by exact name, which the
    // "found" cases rely on.
    os.SetUnlistable("/bbs/sub", c.reason);
    // Takes the lookup as a parameter, so opening and creating share one conversion of errors to
    // text. The "found " prefix keeps a path from being mistaken for an error.
    const auto error_of = [&](const std::string& name, auto host_path_of) {
      try {
        return "found " + host_path_of(ResolveFileName(os, name));
      } catch (const RunTimeError& error) {
        return "error " + std::to_string(error.number());
      }
    };
    const auto open = [&](RefusedCall call) {
      // `call` is captured by value because the returned lambda outlives this parameter; the
      // platform lives for the whole pass of the loop and is captured by reference.
      return [&os, call](const ResolvedName& name) { return HostPathForOpen(os, name, call); };
    };
    const auto create = [&os](const ResolvedName& name) { return HostPathForCreate(os, name); };
    const std::string why(platform::ConditionName(c.reason));
    // Neither callers.log nor CALLERS.LOG exists in sub, only Callers.Log, so the lookup has to
    // list the directory and meets the refusal.
    EXPECT_EQ(error_of("sub\\callers.log", open(RefusedCall::kOpenForReading)),
              "error " + std::to_string(c.reading))
        << why;
    EXPECT_EQ(error_of("sub\\callers.log", open(RefusedCall::kOpenForWriting)),
              "error " + std::to_string(c.writing))
        << why;
    // Here the directory is what needs the listing: DEEP is both the written and the DOS spelling,
    // and only deep exists.
    EXPECT_EQ(error_of("sub\\DEEP\\x.txt", create), "error " + std::to_string(c.creating)) << why;
    // Spellings found by name need no listing; a new file's own name is never looked up.
    EXPECT_EQ(error_of("sub\\Callers.Log", open(RefusedCall::kOpenForReading)),
              "found /bbs/sub/Callers.Log")
        << why;
    EXPECT_EQ(error_of("sub\\deep\\x.txt", create), "found /bbs/sub/deep/x.txt") << why;
    EXPECT_EQ(error_of("sub\\new.txt", create), "found /bbs/sub/new.txt") << why;
    // A directory that does not exist holds no other spelling: the written one stays.
    EXPECT_EQ(error_of("none\\callers.log", open(RefusedCall::kOpenForReading)),
              "found /bbs/none/callers.log")
        << why;
  }
}

// For a file to be created the directories are matched to existing ones, but the last component is
// taken from the name with its letter case kept. The 8.3 change applies to it as well:
// "callerlogs" becomes callerlo.gs.
TEST(HostPathTest, CreatesTheLastComponentAsWrittenWithThe83Changes) {
  FakePlatform os;
  os.SetCurrentDirectory("/bbs");
  os.AddDirectory("/bbs/Reports");
  struct Case {
    std::string name;
    std::string host_path;
  };
  const std::vector<Case> cases = {
      {"lastten.txt", "/bbs/lastten.txt"},
      {"LastTen.Txt", "/bbs/LastTen.Txt"},
      {"CALLERLOGS", "/bbs/CALLERLO.GS"},
      {"callerlogs", "/bbs/callerlo.gs"},
      {"Calls.Text", "/bbs/Calls.Tex"},
      {"reports\\week.txt", "/bbs/Reports/week.txt"},
      {"REPORTS\\..\\reports\\Week.Txt", "/bbs/Reports/Week.Txt"},
      {"c:/tmp/out.txt", "/tmp/out.txt"},
  };
  for (const Case& c : cases) {
    const ResolvedName name = ResolveFileName(os, c.name);
    EXPECT_EQ(HostPathForCreate(os, name), c.host_path) << "name: " << c.name;
  }
}

TEST(ReservedDeviceTest, FindsTheDosReservedNamesInAnyDirectory) {
  using platform::HostDevice;
  struct Case {
    std::string name;
    std::optional<HostDevice> device;
  };
  const std::vector<Case> cases = {
      {"NUL", HostDevice::kNull},
      {"nul.txt", HostDevice::kNull},
      {"c:\\logs\\Nul.Log", HostDevice::kNull},
      {"CON", HostDevice::kConsole},
      {"con.", HostDevice::kConsole},
      {"aux", HostDevice::kSerial1},
      {"COM1", HostDevice::kSerial1},
      {"com2.dat", HostDevice::kSerial2},
      {"COM3", HostDevice::kSerial3},
      {"Com4", HostDevice::kSerial4},
      {"prn", HostDevice::kPrinter1},
      {"LPT1", HostDevice::kPrinter1},
      {"lpt2.x", HostDevice::kPrinter2},
      {"LPT3", HostDevice::kPrinter3},
      // DOS fills a name with spaces: those before the point do not count.
      {"NUL ", HostDevice::kNull},
      {"con  .txt", HostDevice::kConsole},
      {" NUL", std::nullopt},
      {"COM5", std::nullopt},
      {"LPT4", std::nullopt},
      {"LPT", std::nullopt},
      {"NULL", std::nullopt},
      {"CONSOLE", std::nullopt},
      {"XNUL", std::nullopt},
      {"NUL\\x", std::nullopt},
      {"logs\\", std::nullopt},
      {"callers.log", std::nullopt},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    const ResolvedName name = ResolveFileName(os, c.name);
    EXPECT_EQ(ReservedDevice(name), c.device) << "name: " << c.name;
  }
}

}  // namespace
}  // namespace brindlex
