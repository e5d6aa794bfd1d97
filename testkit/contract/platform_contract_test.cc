// SPDX-License-Identifier: MIT
// The cases of the platform contract, and the fake's scene for them.
#include "testkit/contract/platform_contract.h"

#include <span>
#include <string>
#include <vector>

#include "testkit/fake/platform.h"

namespace brindlex::platform {
namespace {

// Runs one set of cases against a Platform, reaching it and its files through a ContractScene, and
// supplies the scene for the fake. SetUp makes a new scene for each test, so a case first lays out
// its files, then calls os(), then checks the reported conditions and reads the files back through
// scene().Content. Conditions are compared by name, so a failed expectation prints words. Where a
// scene reports that its machine cannot produce a state, the case skips that part or the whole
// test. The instantiation at the end binds the cases to the fake; another platform joins with a
// ContractTarget of its own.
std::string Name(Condition condition) {
  return std::string(ConditionName(condition));
}

// Changes only the bytes 'A' to 'Z', by range and not by locale, so a byte above 0x7F in a host
// name stays as it is. "Sub/X.TXT" becomes "sub/x.txt".
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What an open reports; a handle it yields is closed again.
Condition OpenAndClose(Platform& os, const std::string& path, Access access) {
  OpenedFile file;
  const Condition opened =
      access == Access::kRead ? os.OpenForReading(path, &file) : os.OpenForWriting(path, &file);
  if (opened == Condition::kOk) {
    // These checks fit ordinary files only: a device would fail the character_device one, so the
    // null device case opens its path directly. A failed check marks the test as failed but does
    // not alter the condition returned, which is the open's own.
    EXPECT_NE(file.handle, kNoHandle) << path;
    EXPECT_FALSE(file.character_device) << path;
    EXPECT_EQ(Name(os.Close(file.handle)), "kOk") << path;
  }
  return opened;
}

// Tells a missing last name from a missing way to it. "sub/missing.txt" is kFileNotFound because
// its directory exists; "nodir/missing.txt" and "file.txt/x" are kPathNotFound because what stands
// before the slash is absent or no directory.
TEST_P(PlatformContract, OpensAndTheirRefusals) {
  scene().AddFile("file.txt", "data");
  scene().AddDirectory("sub");
  scene().AddFile("readonly.txt", "kept");
  scene().SetReadOnly("readonly.txt");
  struct Case {
    const char* name;
    Condition reading;
    Condition writing;
  } const cases[] = {
      {"file.txt", Condition::kOk, Condition::kOk},
      // A read-only file refuses writing to everyone, root included.
      {"readonly.txt", Condition::kOk, Condition::kAccessDenied},
      {"missing.txt", Condition::kFileNotFound, Condition::kFileNotFound},
      {"sub/missing.txt", Condition::kFileNotFound, Condition::kFileNotFound},
      {"nodir/missing.txt", Condition::kPathNotFound, Condition::kPathNotFound},
      {"nodir/deeper/missing.txt", Condition::kPathNotFound, Condition::kPathNotFound},
      {"file.txt/x", Condition::kPathNotFound, Condition::kPathNotFound},
      {"sub", Condition::kIsDirectory, Condition::kIsDirectory},
  };
  for (const Case& c : cases) {
    const std::string path = scene().Path(c.name);
    EXPECT_EQ(Name(OpenAndClose(os(), path, Access::kRead)), Name(c.reading)) << c.name;
    EXPECT_EQ(Name(OpenAndClose(os(), path, Access::kWrite)), Name(c.writing)) << c.name;
  }
  // A refused open for writing must also leave the bytes alone.
  EXPECT_EQ(scene().Content("readonly.txt"), "kept");
}

TEST_P(PlatformContract, TheStartOfARegularFileIsReadUpToTheLimitAndNothingElseIs) {
  // 70000 bytes are more than the limit of 65536 used below, so the first case shows the cut;
  // "small.txt" with a limit of 2 shows it on a short file, "ke" out of "kept".
  std::string bytes(70000, 'x');
  // The length 5 is given because the text holds a NUL, at which a plain C string would end. Five
  // bytes replace five, so the size stays 70000. The carriage return, NUL, 0x1A and line feed must
  // come back untranslated, and none of them may end the read.
  bytes.replace(0, 5, std::string("a\r\0\x1a\n", 5));
  scene().AddFile("big.log", bytes);
  scene().AddFile("small.txt", "kept");
  scene().AddDirectory("sub");
  struct Case {
    const char* name;
    std::size_t limit;
    Condition condition;
    bool regular;
    std::string bytes;
  } const cases[] = {
      {"big.log", 65536, Condition::kOk, true, bytes.substr(0, 65536)},
      {"small.txt", 65536, Condition::kOk, true, "kept"},
      {"small.txt", 2, Condition::kOk, true, "ke"},
      {"sub", 65536, Condition::kOk, false, ""},
      {"missing.txt", 65536, Condition::kFileNotFound, false, ""},
      {"nodir/missing.txt", 65536, Condition::kPathNotFound, false, ""},
  };
  for (const Case& c : cases) {
    // Every field starts with a wrong value, so a field that the call forgets to set shows up.
    // That matters most for the failing cases and the directory, where the result must be cleared
    // and not left stale.
    FileStart start{true, "stale", FileIdentity{7, {7, 7}}, true};
    EXPECT_EQ(Name(os().ReadFileStart(scene().Path(c.name), c.limit, &start)), Name(c.condition))
        << c.name;
    EXPECT_EQ(start.regular, c.regular) << c.name;
    EXPECT_EQ(start.bytes, c.bytes) << c.name;
    EXPECT_FALSE(start.block_device) << c.name;
    // The file read is the file its name names: the same identity.
    FileIdentity named;
    // Decided by regular and not by the condition, since a directory reports kOk too, yet has to
    // yield no bytes and a default identity.
    if (c.regular) {
      ASSERT_EQ(Name(os().Identify(scene().Path(c.name), &named)), "kOk") << c.name;
      EXPECT_EQ(start.identity, named) << c.name;
    } else {
      EXPECT_EQ(start.identity, FileIdentity{}) << c.name;
    }
  }
  EXPECT_EQ(scene().Content("big.log"), bytes);
  EXPECT_EQ(scene().Content("small.txt"), "kept");
}

// A file opened for writing and held refuses every other writer until its
// close, whatever the system does to refuse it (a lock, or the open's
// sharing); of two writers that both got the file open, only one holds it.
TEST_P(PlatformContract, AHeldFileRefusesAnotherWriterUntilItsClose) {
  scene().AddFile("report.txt", "old");
  const std::string path = scene().Path("report.txt");
  OpenedFile held;
  ASSERT_EQ(Name(os().OpenForWriting(path, &held)), "kOk");
  OpenedFile other;
  const Condition second_open = os().OpenForWriting(path, &other);
  if (second_open == Condition::kOk) {
    // Both are open (the open's sharing did not refuse the second): the
    // first to hold it wins, the other meets its lock.
    EXPECT_EQ(Name(os().HoldWriteLock(held.handle)), "kOk");
    EXPECT_EQ(Name(os().HoldWriteLock(other.handle)), "kLockConflict");
    EXPECT_EQ(Name(os().Close(other.handle)), "kOk");
  } else {
    EXPECT_EQ(Name(second_open), "kLockConflict");
    EXPECT_EQ(Name(os().HoldWriteLock(held.handle)), "kOk");
  }
  // By either branch above, `other` has no open handle here and `held` has the lock, so the
  // variable can be reused and this open must be refused outright, even on a machine that let the
  // second open through before.
  EXPECT_EQ(Name(os().OpenForWriting(path, &other)), "kLockConflict");
  // A reader that takes no lock still sees the file.
  FileStart start;
  EXPECT_EQ(Name(os().ReadFileStart(path, 16, &start)), "kOk");
  EXPECT_EQ(start.bytes, "old");
  EXPECT_EQ(Name(os().Close(held.handle)), "kOk");
  // The close alone gives up the lock; no call releases it separately. The open has to succeed for
  // the rest to have a handle, hence ASSERT.
  ASSERT_EQ(Name(os().OpenForWriting(path, &other)), "kOk");
  EXPECT_EQ(Name(os().HoldWriteLock(other.handle)), "kOk");
  EXPECT_EQ(Name(os().Close(other.handle)), "kOk");
  // Opening for writing and locking do not cut the file: without a Truncate the old bytes stay.
  EXPECT_EQ(scene().Content("report.txt"), "old");
}

TEST_P(PlatformContract, CreatingMakesAnEmptyFileOnlyWhereNoneIs) {
  scene().AddFile("old.txt", "keep");
  EXPECT_EQ(Name(os().CreateFile(scene().Path("new.txt"))), "kOk");
  EXPECT_EQ(scene().Content("new.txt"), "");
  EXPECT_EQ(Name(OpenAndClose(os(), scene().Path("new.txt"), Access::kWrite)), "kOk");
  // An existing file is refused, not emptied, so a caller cannot lose data through CreateFile.
  EXPECT_EQ(Name(os().CreateFile(scene().Path("old.txt"))), "kIoError");
  EXPECT_EQ(scene().Content("old.txt"), "keep");
  EXPECT_EQ(Name(os().CreateFile(scene().Path("nodir/new.txt"))), "kPathNotFound");
  // nullopt means that no file exists, whereas the "" expected of "new.txt" above means an empty
  // one.
  EXPECT_EQ(scene().Content("nodir/new.txt"), std::nullopt);
}

TEST_P(PlatformContract, ReadsDeliverEveryByteInBlocksThenNothing) {
  std::string bytes;
  // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. As 7 is odd, any 256 bytes
  // in a row take all 256 values, so the reads meet every possible byte.
  for (int i = 0; i < 1300; ++i) bytes.push_back(static_cast<char>(i * 7));
  bytes.replace(0, 6, std::string("a\r\n\0\x1a\xff", 6));
  scene().AddFile("log", bytes);
  OpenedFile file;
  ASSERT_EQ(Name(os().OpenForReading(scene().Path("log"), &file)), "kOk");
  std::string got_bytes;
  std::vector<std::size_t> sizes;
  char buffer[512];
  // 1300 bytes through a 512-byte buffer come as 512, 512 and 276. The two reads after that must
  // each give 0 bytes with kOk: the end of a file is no error, and asking again does not change
  // the answer.
  for (int reads = 0; reads < 5; ++reads) {
    const ReadResult read = os().Read(file.handle, buffer);
    ASSERT_EQ(Name(read.condition), "kOk");
    sizes.push_back(read.got);
    got_bytes.append(buffer, read.got);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{512, 512, 276, 0, 0}));
  EXPECT_EQ(got_bytes, bytes);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");

  // A handle opened for writing does not read.
  ASSERT_EQ(Name(os().OpenForWriting(scene().Path("log"), &file)), "kOk");
  const ReadResult refused = os().Read(file.handle, buffer);
  EXPECT_EQ(Name(refused.condition), "kIoError");
  EXPECT_EQ(refused.got, 0u);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");
}

TEST_P(PlatformContract, WritesReplaceBytesInPlaceAndTheCutStartsOver) {
  scene().AddFile("report.txt", "hello world");
  OpenedFile file;
  std::size_t stored = 0;
  ASSERT_EQ(Name(os().OpenForWriting(scene().Path("report.txt"), &file)), "kOk");
  ASSERT_EQ(Name(os().Write(file.handle, std::string_view("HE"), &stored)), "kOk");
  EXPECT_EQ(stored, 2u);
  ASSERT_EQ(Name(os().Close(file.handle)), "kOk");
  // A write starts at the first byte and covers only its own length: "HE" over "hello world"
  // leaves the other nine bytes.
  EXPECT_EQ(scene().Content("report.txt"), "HEllo world");

  ASSERT_EQ(Name(os().OpenForWriting(scene().Path("report.txt"), &file)), "kOk");
  ASSERT_EQ(Name(os().Write(file.handle, std::string_view("abc"), &stored)), "kOk");
  // The cut must also move the write position back to the start. After "abc" the position is 3; if
  // it stayed there, the next two bytes would land behind a gap and the file would not be exactly
  // "z" and 0x1A.
  ASSERT_EQ(Name(os().Truncate(file.handle)), "kOk");
  EXPECT_EQ(scene().Content("report.txt"), "");
  ASSERT_EQ(Name(os().Write(file.handle, std::string_view("z\x1a"), &stored)), "kOk");
  ASSERT_EQ(Name(os().Close(file.handle)), "kOk");
  EXPECT_EQ(scene().Content("report.txt"), "z\x1a");
}

TEST_P(PlatformContract, AFullDiskStoresWhatFitsAndSaysSo) {
  // The file is made before the limit is set, because LimitRoom counts growth from its call on.
  scene().AddFile("full.txt", "");
  if (!scene().LimitRoom(100)) GTEST_SKIP() << "this machine cannot be made to run out of room";
  OpenedFile file;
  ASSERT_EQ(Name(os().OpenForWriting(scene().Path("full.txt"), &file)), "kOk");
  std::size_t stored = 0;
  // A write that does not fit is not all or nothing: of 300 bytes the first 100 are stored and
  // counted, and kDiskFull tells that the rest were not.
  EXPECT_EQ(Name(os().Write(file.handle, std::string(300, 'x'), &stored)), "kDiskFull");
  EXPECT_EQ(stored, 100u);
  EXPECT_EQ(Name(os().Write(file.handle, std::string_view("y"), &stored)), "kDiskFull");
  // `stored` still held 100 from the write before, so this also proves that a write storing
  // nothing sets the count to 0.
  EXPECT_EQ(stored, 0u);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");
  EXPECT_EQ(scene().Content("full.txt"), std::string(100, 'x'));
}

TEST_P(PlatformContract, AClosedHandleIsGone) {
  scene().AddFile("file.txt", "data");
  OpenedFile file;
  ASSERT_EQ(Name(os().OpenForReading(scene().Path("file.txt"), &file)), "kOk");
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");
  char byte = 0;
  // Nothing is opened between the close and these calls, so a platform that hands out the same
  // handle number again has no new file under it that could answer.
  const ReadResult read = os().Read(file.handle, std::span<char>(&byte, 1));
  EXPECT_EQ(Name(read.condition), "kIoError");
  EXPECT_EQ(read.got, 0u);
  EXPECT_EQ(Name(os().Close(file.handle)), "kIoError");
}

TEST_P(PlatformContract, HostPathsFindEntriesWhateverTheirLetterCase) {
  // The spellings of one name are separate files on a machine that heeds letter case, and give the
  // lookup several candidates to choose from. On a machine that ignores case they name one entry.
  for (const char* name : {"Callers.Log", "REPORT.TXT", "report.txt", "Report.Txt", "data.LOG",
                           "Data.Log", "DaTa.log", "Sub/Deep/Data.Txt"}) {
    scene().AddFile(name, "x");
  }
  struct Case {
    std::vector<PathComponent> names;  // after the scene's directory
    PathUse use;
    std::string found;  // the scene name the host path names
  };
  // The host spelling is left out, so the platform has to find it from the DOS name and the name
  // as written.
  const auto named = [](const char* dos, const char* written) {
    return PathComponent{dos, written, std::nullopt};
  };
  // An entry spelled as written wins: "Report.Txt" finds itself. Otherwise the match that sorts
  // first by bytes is taken: "rePort.txt" finds "REPORT.TXT", and "Data.LOG" finds "DaTa.log",
  // though that one was added last. With kCreate, or with no match, the last name stays as
  // written, while directories before it are still looked up. An empty last component leaves the
  // path ending in a slash.
  const std::vector<Case> cases = {
      {{named("CALLERS.LOG", "callers.log")}, PathUse::kOpen, "Callers.Log"},
      {{named("REPORT.TXT", "report.txt")}, PathUse::kOpen, "report.txt"},
      {{named("REPORT.TXT", "Report.Txt")}, PathUse::kOpen, "Report.Txt"},
      {{named("REPORT.TXT", "rePort.txt")}, PathUse::kOpen, "REPORT.TXT"},
      {{named("REPORT.TXT", "rePort.txt")}, PathUse::kCreate, "rePort.txt"},
      {{named("DATA.LOG", "Data.LOG")}, PathUse::kOpen, "DaTa.log"},
      {{named("NEW.TXT", "New.txt")}, PathUse::kOpen, "New.txt"},
      {{named("SUB", "sub"), named("DEEP", "DEEP"), named("DATA.TXT", "data.txt")},
       PathUse::kOpen,
       "Sub/Deep/Data.Txt"},
      {{named("SUB", "sub"), named("NEW.TXT", "new.txt")}, PathUse::kCreate, "Sub/new.txt"},
      {{named("SUB", "sub"), named("", "")}, PathUse::kOpen, "Sub/"},
  };
  for (const Case& c : cases) {
    std::vector<PathComponent> components = scene().Directory();
    components.insert(components.end(), c.names.begin(), c.names.end());
    std::string host_path;
    EXPECT_EQ(Name(os().HostPath('C', components, c.use, &host_path)), "kOk") << c.found;
    std::string expected = scene().Path(c.found);
    // Where case is ignored the platform may return another spelling of the same entry, so both
    // sides are lowered before they are compared.
    if (scene().NamesIgnoreCase()) {
      host_path = Lowered(host_path);
      expected = Lowered(expected);
    }
    EXPECT_EQ(host_path, expected) << c.found;
  }
}

// No host name ends in a point or a space: those bytes of a component are
// dropped, before the lookup and for a new file alike; a component of
// nothing else names no file. A machine with device names of its own
// refuses them as a file's name, alone or before a point, in any case.
TEST_P(PlatformContract, HostNamesEndInNoPointOrSpaceAndTakeNoHostDeviceName) {
  scene().AddFile("LastTen", "x");
  scene().AddDirectory("Sub");
  struct Case {
    std::vector<PathComponent> names;  // after the scene's directory
    PathUse use;
    std::string found;  // the scene name the host path names, or a condition
  };
  const auto named = [](const char* dos, const char* written) {
    return PathComponent{dos, written, std::nullopt};
  };
  // Picks the expected result for names that only some machines keep for devices. "LPT4 .x" is
  // refused where they are kept, since the part before the point is LPT4 once its space is
  // dropped; elsewhere it stays whole, because only bytes at the end of a component are dropped.
  const bool reserves = scene().ReservesDeviceNames();
  std::vector<Case> cases = {
      {{named("LASTTEN.", "lastten.")}, PathUse::kOpen, "LastTen"},
      {{named("LASTTEN ", "LASTTEN ")}, PathUse::kOpen, "LastTen"},
      {{named("NEW.", "New.")}, PathUse::kCreate, "New"},
      {{named("NEW. ", "new. ")}, PathUse::kCreate, "new"},
      {{named("SUB.", "sub."), named("X.", "x.")}, PathUse::kCreate, "Sub/x"},
      {{named("SUB .", "Sub ."), named("X.TXT", "x.txt")}, PathUse::kOpen, "Sub/x.txt"},
      {{named(" .", " .")}, PathUse::kCreate, "kBadName"},
      {{named("SUB", "Sub"), named(" ", " ")}, PathUse::kOpen, "kBadName"},
      {{named("COM5.TXT", "COM5.TXT")}, PathUse::kCreate, reserves ? "kBadName" : "COM5.TXT"},
      {{named("LPT9", "lpt9")}, PathUse::kOpen, reserves ? "kBadName" : "lpt9"},
      {{named("CONIN$", "CONIN$")}, PathUse::kCreate, reserves ? "kBadName" : "CONIN$"},
      {{named("CONOUT$.LOG", "conout$.log")},
       PathUse::kCreate,
       reserves ? "kBadName" : "conout$.log"},
      {{named("COM0", "com0")}, PathUse::kCreate, reserves ? "kBadName" : "com0"},
      {{named("LPT0.", "Lpt0.")}, PathUse::kCreate, reserves ? "kBadName" : "Lpt0"},
      {{named("LPT4 .X", "LPT4 .x")}, PathUse::kCreate, reserves ? "kBadName" : "LPT4 .x"},
      {{named("SUB", "Sub"), named("COM9", "COM9")},
       PathUse::kCreate,
       reserves ? "kBadName" : "Sub/COM9"},
      // Names near them are names like any other.
      {{named("COM10", "COM10")}, PathUse::kCreate, "COM10"},
      {{named("LPT4X", "LPT4X")}, PathUse::kCreate, "LPT4X"},
      {{named("CONIN", "conin")}, PathUse::kCreate, "conin"},
      {{named("XCOM5.TXT", "xCOM5.TXT")}, PathUse::kCreate, "xCOM5.TXT"},
  };
  // The superscript two of code page 437 (0xFD), the one such form that a
  // DOS name can hold; the host's own spelling of it is the machine's.
  if (reserves) cases.push_back({{named("COM\xFD", "com\xFD")}, PathUse::kCreate, "kBadName"});
  for (const Case& c : cases) {
    std::vector<PathComponent> components = scene().Directory();
    components.insert(components.end(), c.names.begin(), c.names.end());
    // A recognisable value, to show that a refused name leaves the output string as it was.
    std::string host_path = "untouched";
    const Condition found = os().HostPath('C', components, c.use, &host_path);
    // A leading small k marks an expected condition. A scene name that begins with one would be
    // taken for a condition, so the table must not use such a name.
    if (c.found.starts_with("k")) {
      EXPECT_EQ(Name(found), c.found) << c.names.back().written;
      EXPECT_EQ(host_path, "untouched") << c.names.back().written;
      continue;
    }
    EXPECT_EQ(Name(found), "kOk") << c.found;
    std::string expected = scene().Path(c.found);
    if (scene().NamesIgnoreCase()) {
      host_path = Lowered(host_path);
      expected = Lowered(expected);
    }
    EXPECT_EQ(host_path, expected) << c.found;
  }
}

TEST_P(PlatformContract, LinksShareTheIdentityOfTheirTarget) {
  scene().AddFile("target", "t");
  scene().AddFile("other", "o");
  // The result is kept and not acted on yet: the hard link checks run on every machine, and only
  // those for the symbolic link are left out when it could not be made.
  const bool soft_link = scene().AddSymbolicLink("soft", "target");
  scene().AddHardLink("hard", "target");
  FileIdentity target, hard, other;
  ASSERT_EQ(Name(os().Identify(scene().Path("target"), &target)), "kOk");
  ASSERT_EQ(Name(os().Identify(scene().Path("hard"), &hard)), "kOk");
  ASSERT_EQ(Name(os().Identify(scene().Path("other"), &other)), "kOk");
  EXPECT_EQ(hard, target);
  EXPECT_NE(other, target);
  // `other` has already been compared, so it can serve as scratch output here, whatever a failed
  // call does to it.
  EXPECT_EQ(Name(os().Identify(scene().Path("missing"), &other)), "kFileNotFound");
  EXPECT_EQ(Name(os().Identify(scene().Path("nodir/missing"), &other)), "kPathNotFound");

  OpenedFile file;
  ASSERT_EQ(Name(os().OpenForReading(scene().Path("hard"), &file)), "kOk");
  // An open reports the same identity as Identify does for a path, so a file already open can be
  // recognised under another of its names.
  EXPECT_EQ(file.identity, target);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");

  if (!soft_link) return;
  FileIdentity soft;
  ASSERT_EQ(Name(os().Identify(scene().Path("soft"), &soft)), "kOk");
  EXPECT_EQ(soft, target);
  ASSERT_EQ(Name(os().OpenForReading(scene().Path("soft"), &file)), "kOk");
  EXPECT_EQ(file.identity, target);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");
}

TEST_P(PlatformContract, TheNullDeviceIsACharacterDevice) {
  OpenedFile file;
  // The path comes from the platform and not from the scene, since each machine spells its null
  // device in its own way.
  ASSERT_EQ(Name(os().OpenForWriting(os().DevicePath(HostDevice::kNull, Access::kWrite), &file)),
            "kOk");
  EXPECT_TRUE(file.character_device);
  EXPECT_EQ(Name(os().SetRawMode(file.handle)), "kOk");
  std::size_t stored = 0;
  EXPECT_EQ(Name(os().Write(file.handle, std::string_view("gone"), &stored)), "kOk");
  // The device counts all four bytes as stored although they are gone; a smaller count would look
  // like a full disk to a caller.
  EXPECT_EQ(stored, 4u);
  EXPECT_EQ(Name(os().Truncate(file.handle)), "kOk");
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");

  ASSERT_EQ(Name(os().OpenForReading(os().DevicePath(HostDevice::kNull, Access::kRead), &file)),
            "kOk");
  EXPECT_TRUE(file.character_device);
  char byte = 0;
  const ReadResult read = os().Read(file.handle, std::span<char>(&byte, 1));
  EXPECT_EQ(Name(read.condition), "kOk");
  // Reading it is at the end at once: kOk with 0 bytes, the same answer as at the end of a regular
  // file.
  EXPECT_EQ(read.got, 0u);
  EXPECT_EQ(Name(os().Close(file.handle)), "kOk");
}

TEST_P(PlatformContract, AProbeOfWritingTellsWhatAnOpenOrACreateWouldMeet) {
  scene().AddFile("file.txt", "data");
  scene().AddFile("readonly.txt", "kept");
  scene().SetReadOnly("readonly.txt");
  scene().AddDirectory("sub");
  struct Case {
    const char* name;
    Condition probe;
  } const cases[] = {
      {"file.txt", Condition::kOk},
      {"readonly.txt", Condition::kAccessDenied},
      {"missing.txt", Condition::kFileNotFound},
      {"sub/missing.txt", Condition::kFileNotFound},
      {"nodir/missing.txt", Condition::kPathNotFound},
      {"file.txt/x", Condition::kPathNotFound},
      {"sub", Condition::kIsDirectory},
  };
  for (const Case& c : cases) {
    // Each row expects what an open for writing meets. For a missing file the probe goes on to
    // what creating it would meet, so kFileNotFound here means that the name is free and its
    // directory would take it.
    EXPECT_EQ(Name(os().ProbeWriting(scene().Path(c.name))), Name(c.probe)) << c.name;
  }
  // It opens, creates and changes nothing.
  EXPECT_EQ(scene().Content("file.txt"), "data");
  EXPECT_EQ(scene().Content("missing.txt"), std::nullopt);
  EXPECT_EQ(scene().Content("sub/missing.txt"), std::nullopt);
}

TEST_P(PlatformContract, ADanglingLinkNamesNothingButTakesItsName) {
  if (!scene().AddDanglingLink("dangling")) {
    GTEST_SKIP() << "this machine makes no link that its platform follows";
  }
  const std::string path = scene().Path("dangling");
  // Opens follow the link to nothing and find no file, but the link itself occupies the name, so
  // CreateFile fails. The probe must therefore report kIoError: kFileNotFound would promise a
  // create that cannot succeed.
  EXPECT_EQ(Name(OpenAndClose(os(), path, Access::kRead)), "kFileNotFound");
  EXPECT_EQ(Name(OpenAndClose(os(), path, Access::kWrite)), "kFileNotFound");
  FileIdentity identity;
  EXPECT_EQ(Name(os().Identify(path, &identity)), "kFileNotFound");
  EXPECT_EQ(Name(os().ProbeWriting(path)), "kIoError") << "as CreateFile reports it";
  EXPECT_EQ(Name(os().CreateFile(path)), "kIoError");
  // A lookup finds the entry, whatever the case it is asked in.
  std::vector<PathComponent> components = scene().Directory();
  components.push_back(PathComponent{"DANGLING", "Dangling", std::nullopt});
  std::string host_path;
  ASSERT_EQ(Name(os().HostPath('C', components, PathUse::kOpen, &host_path)), "kOk");
  if (!scene().NamesIgnoreCase()) {
    EXPECT_EQ(host_path, path);
  }
}

TEST_P(PlatformContract, ADirectoryThatRefusesNewFilesRefusesTheirProbe) {
  // The file has to be placed before the directory is locked, as the last checks need one that was
  // already there.
  scene().AddFile("locked/old.txt", "old");
  if (!scene().RefuseNewFiles("locked")) {
    GTEST_SKIP() << "this machine cannot make a directory refuse new files to this process";
  }
  EXPECT_EQ(Name(os().ProbeWriting(scene().Path("locked/new.txt"))), "kAccessDenied");
  EXPECT_EQ(Name(os().CreateFile(scene().Path("locked/new.txt"))), "kAccessDenied");
  EXPECT_EQ(scene().Content("locked/new.txt"), std::nullopt);
  // A file it holds is written as any other.
  EXPECT_EQ(Name(os().ProbeWriting(scene().Path("locked/old.txt"))), "kOk");
  EXPECT_EQ(Name(OpenAndClose(os(), scene().Path("locked/old.txt"), Access::kWrite)), "kOk");
}

TEST_P(PlatformContract, AHostPathThatMustSearchAnUnlistableDirectoryFails) {
  if (scene().NamesIgnoreCase()) {
    GTEST_SKIP() << "names that ignore case are found without listing a directory";
  }
  scene().AddFile("closed/Data.txt", "x");
  if (!scene().RefuseListing("closed")) {
    GTEST_SKIP() << "this machine cannot make a directory refuse its listing to this process";
  }
  const auto in_closed = [&](const char* dos, const char* written) {
    std::vector<PathComponent> components = scene().Directory();
    // The directory comes with its host spelling, so finding it takes no search of the scene's
    // directory; the one listing that can be needed is that of "closed" itself.
    components.push_back(PathComponent{"CLOSED", "closed", "closed"});
    components.push_back(PathComponent{dos, written, std::nullopt});
    return components;
  };
  std::string host_path;
  // The spelling as written needs no listing; another spelling does.
  EXPECT_EQ(Name(os().HostPath('C', in_closed("DATA.TXT", "Data.txt"), PathUse::kOpen, &host_path)),
            "kOk");
  EXPECT_EQ(host_path, scene().Path("closed/Data.txt"));
  host_path = "untouched";
  // "data.txt" is not there as written, so only a listing could find "Data.txt". The refusal has
  // to surface as an error; falling back to the written name would report an existing file as new.
  EXPECT_EQ(Name(os().HostPath('C', in_closed("DATA.TXT", "data.txt"), PathUse::kOpen, &host_path)),
            "kAccessDenied");
  EXPECT_EQ(host_path, "untouched");
  // A new file's name is taken as written.
  EXPECT_EQ(Name(os().HostPath('C', in_closed("NEW.TXT", "new.txt"), PathUse::kCreate, &host_path)),
            "kOk");
  EXPECT_EQ(host_path, scene().Path("closed/new.txt"));
}

TEST_P(PlatformContract, TheCurrentDirectoryIsTheDirectoriesBelowTheRoot) {
  scene().EnterDirectory();
  std::vector<HostName> expected;
  for (const PathComponent& component : scene().Directory()) {
    // The host spelling is used where the component has one, else the written name. The second
    // field is the written name too, not the DOS one: the fake's "contract" gives the pair
    // "contract", "contract".
    expected.push_back(HostName{component.host.value_or(component.written), component.written});
  }
  std::vector<HostName> directories;
  ASSERT_EQ(Name(os().CurrentDirectory('C', &directories)), "kOk");
  if (scene().NamesIgnoreCase()) {
    for (std::vector<HostName>* names : {&expected, &directories}) {
      for (HostName& name : *names) name = HostName{Lowered(name.host), Lowered(name.dos)};
    }
  }
  EXPECT_EQ(directories, expected);
}

TEST_P(PlatformContract, EachDeviceHasItsHostPath) {
  const std::span<const DeviceHostPaths> devices = scene().Devices();
  ASSERT_EQ(devices.size(), 9u) << "one row for each host device";
  for (const DeviceHostPaths& device : devices) {
    const int number = static_cast<int>(device.device);
    // The row's index must equal the numeric value of its device. In kUnixDevices the row of
    // kSerial1 is at index 2, so it passes only if kSerial1 is 2; a new device has to be added at
    // the same place in both.
    EXPECT_EQ(&device - devices.data(), number) << "the rows in the order of HostDevice";
    EXPECT_EQ(os().DevicePath(device.device, Access::kRead), device.reading) << number;
    EXPECT_EQ(os().DevicePath(device.device, Access::kWrite), device.writing) << number;
  }
}

// The fake's scene: the directory /contract of a fresh machine.
class FakeScene final : public ContractScene {
 public:
  // The directory must exist before a case adds to it. The null device is the only one added
  // because it is the only one a case opens; the others are just asked for their paths.
  FakeScene() {
    machine_.AddDirectory(kRoot);
    machine_.AddDevice(HostDevice::kNull);
  }

  Platform& os() override { return machine_; }
  std::string Path(const std::string& name) override { return std::string(kRoot) + "/" + name; }
  std::vector<PathComponent> Directory() override {
    // Must name the same directory as kRoot, split into components: HostPath builds on this one
    // while Path builds on kRoot, and the cases expect both to give equal paths.
    return {PathComponent{"CONTRACT", "contract", "contract"}};
  }
  void AddDirectory(const std::string& name) override { machine_.AddDirectory(Path(name)); }
  void AddFile(const std::string& name, const std::string& content) override {
    machine_.AddFile(Path(name), content);
  }
  bool AddSymbolicLink(const std::string& name, const std::string& target) override {
    // Both kinds of link are made by the same call on the fake, as the cases ask of either only
    // that it shares its target's identity.
    machine_.AddLink(Path(name), Path(target));
    return true;
  }
  void AddHardLink(const std::string& name, const std::string& target) override {
    machine_.AddLink(Path(name), Path(target));
  }
  void SetReadOnly(const std::string& name) override { machine_.SetReadOnly(Path(name)); }
  bool LimitRoom(std::size_t bytes) override {
    machine_.SetFreeSpace(bytes);
    return true;
  }
  std::optional<std::string> Content(const std::string& name) override {
    return machine_.FileContent(Path(name));
  }
  bool AddDanglingLink(const std::string& name) override {
    machine_.AddDanglingLink(Path(name));
    return true;
  }
  bool RefuseNewFiles(const std::string& directory) override {
    machine_.SetReadOnly(Path(directory));
    return true;
  }
  bool RefuseListing(const std::string& directory) override {
    // The condition given here is the one that the search of an unlistable directory is expected
    // to report.
    machine_.SetUnlistable(Path(directory), Condition::kAccessDenied);
    return true;
  }
  void EnterDirectory() override { machine_.SetCurrentDirectory(kRoot); }
  std::span<const DeviceHostPaths> Devices() override { return kUnixDevices; }

 private:
  static constexpr char kRoot[] = "/contract";
  // Held by value, so each scene has a machine of its own and the reference from os() lasts as
  // long as the scene.
  FakePlatform machine_;
};

// The lambda builds a new FakeScene for each test. The first "Fake" prefixes the suite's name and
// the target's name ends each test's, as in Fake/PlatformContract.AClosedHandleIsGone/Fake.
INSTANTIATE_TEST_SUITE_P(Fake, PlatformContract,
                         ::testing::Values(ContractTarget{
                             "Fake", [] { return std::make_unique<FakeScene>(); }}),
                         ContractTargetName);

}  // namespace
}  // namespace brindlex::platform
