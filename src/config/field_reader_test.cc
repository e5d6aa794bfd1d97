// SPDX-License-Identifier: MIT
#include "config/field_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::FakePlatform;
using namespace std::string_literals;

constexpr int kInputPastEnd = 62;

// A run on the fake with `bytes` open on channel 1.
struct Reader {
  explicit Reader(const std::string& bytes) : run(os) {
    os.AddFile("/bbs/fields.txt", bytes);
    channel = &OpenForInput(run, "fields.txt", 1);
  }
  FakePlatform os;
  RunContext run;
  FileChannel* channel = nullptr;
};

// Every text field up to the end of the data, which must be error 62.
std::vector<std::string> AllTextFields(const std::string& bytes) {
  Reader reader(bytes);
  std::vector<std::string> fields;
  try {
    for (;;) fields.push_back(ReadTextField(reader.run, *reader.channel).bytes());
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kInputPastEnd) << "after " << fields.size() << " fields";
  }
  return fields;
}

TEST(ReadFieldTest, TextFields) {
  struct Case {
    std::string bytes;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"A.LOG,B.TXT,Last callers,5", {"A.LOG", "B.TXT", "Last callers", "5"}},
      {"A.LOG B.TXT TITLE 5", {"A.LOG B.TXT TITLE 5"}},
      {"   LOG.TXT   \r\n", {"LOG.TXT"}},
      {"\tLOG.TXT\t\r\n", {"LOG.TXT\t"}},
      {"A  ,B", {"A", "B"}},
      {"", {}},
      {"    ", {}},
      {",,X", {"", "", "X"}},
      {"\r\n\r\nX", {"", "", "X"}},
      {"   \r\nX", {"", "X"}},
      {"\t,X", {"", "X"}},
      // Line ends: CR LF, CR alone; an LF alone is dropped.
      {"A\r\nB\r\nC\r\n", {"A", "B", "C"}},
      {"A\rB\rC\r", {"A", "B", "C"}},
      {"A\nB\nC\n", {"ABC"}},
      {"A\r\n\nB", {"A", "B"}},
      // A CR directly after LFs is dropped; a later CR ends the field.
      {"A\n\rB\rC", {"AB", "C"}},
      {"A\n\n\rB\r", {"AB"}},
      {"A\n\r\rB", {"A", "B"}},
      {"A\n\0\rB"s, {"AB"}},
      // Quoted fields keep spaces, commas and line ends.
      {"\"  Who called, today\"  \r\nX", {"  Who called, today", "X"}},
      {"  \"A\r\nB\",C", {"A\r\nB", "C"}},
      {"\"A\"   ,B", {"A", "B"}},
      {"\"A\"\rB", {"A", "B"}},
      {"\"AB\"CD\r\nE", {"AB", "CD", "E"}},
      {"\"ABC", {"ABC"}},
      {"\"\",X", {"", "X"}},
      // Quotation marks inside unquoted fields.
      {"A\"B\"C,D", {"A\"B\"C", "D"}},
      {"\t\"AB\"CD,E", {"AB", "E"}},
      {"\t\"AB,C", {"AB", "C"}},
      // NUL bytes are dropped inside a value. Where a field's first byte is
      // looked for, after a CR and at the separator step, a NUL is a byte
      // like any other: it begins an unquoted field.
      {"A\0B,\"C\0D\"\r\n\0E"s, {"AB", "CD", "E"}},
      {"\"A\"\0\r\0\nB\0 \0\r\0\n\0 \0\"C,D\""s, {"A", "", "B", "C", "D\""}},
      {"A\r\n\0"s, {"A", ""}},
      {"\0\0"s, {""}},
      {"  \0\"Title, x\",5"s, {"Title", "x\"", "5"}},
      {"\"A\"\0,B"s, {"A", "", "B"}},
      {"A\r\0\nB"s, {"A", "B"}},
      // The data end at the first 0x1A.
      {"A\x1A,B\r\n", {"A"}},
      {"\"A\x1A\"B", {"A"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllTextFields(c.bytes), c.fields) << "bytes \"" << c.bytes << "\"";
  }
}

TEST(ReadFieldTest, IntegerFields) {
  struct Case {
    std::string bytes;
    std::vector<int> values;
    int error;  // the error that ends the reading
  };
  const std::vector<Case> cases = {
      {"12 callers", {12, 0}, kInputPastEnd},
      {"1,000", {1, 0}, kInputPastEnd},
      {"1\r\n2\r3", {1, 2, 3}, kInputPastEnd},
      {"  7  ,8", {7, 8}, kInputPastEnd},
      {"7 \r\n8", {7, 8}, kInputPastEnd},
      {"\r\n", {0}, kInputPastEnd},
      {"-", {0}, kInputPastEnd},
      // An LF is collected and read as a blank; a CR right after it is dropped.
      {"1\n2\r\n3", {12, 3}, kInputPastEnd},
      {"1\n\r2\r3", {12, 3}, kInputPastEnd},
      {"1\0002,3"s, {12, 3}, kInputPastEnd},
      {"\0"s, {0}, kInputPastEnd},
      {" \0\0 7,8"s, {0, 7, 8}, kInputPastEnd},
      {"\"5\",6", {0, 6}, kInputPastEnd},
      {"1E1\t,&H14", {10, 20}, kInputPastEnd},
      {"21\0325", {21}, kInputPastEnd},
      {"3,40000,4", {3}, 6},
      {"3,20.5%,4", {3}, 13},
  };
  for (const Case& c : cases) {
    Reader reader(c.bytes);
    std::vector<int> values;
    int error = 0;
    try {
      for (;;) values.push_back(ReadIntegerField(reader.run, *reader.channel));
    } catch (const RunTimeError& e) {
      error = e.number();
    }
    EXPECT_EQ(values, c.values) << "bytes \"" << c.bytes << "\"";
    EXPECT_EQ(error, c.error) << "bytes \"" << c.bytes << "\"";
  }
}

TEST(ReadFieldTest, FieldsReadOnFromWherePreviousStopped) {
  Reader reader("\"T\" 7 x\r\nLOG\r\n");
  EXPECT_EQ(ReadTextField(reader.run, *reader.channel).bytes(), "T");
  EXPECT_EQ(ReadIntegerField(reader.run, *reader.channel), 7);
  EXPECT_EQ(TakeByte(*reader.channel), 'x') << "the byte after the number's spaces is put back";
}

TEST(ReadFieldTest, ByteAfterCrIsLookedAtOnFilesOnly) {
  {
    Reader reader("AB\r\nC");
    EXPECT_EQ(ReadTextField(reader.run, *reader.channel).bytes(), "AB");
    EXPECT_EQ(TakeByte(*reader.channel), 'C');
  }
  {
    Reader reader("AB\rC");
    EXPECT_EQ(ReadTextField(reader.run, *reader.channel).bytes(), "AB");
    EXPECT_EQ(TakeByte(*reader.channel), 'C');
  }
  // On the keyboard the LF is still waiting: the field ended at the CR.
  for (const bool number : {false, true}) {
    FakePlatform os;
    os.SetStandardInput("12\r\nC");
    RunContext run(os);
    FileChannel& keyboard = OpenForInput(run, "KYBD:", 1);
    if (number) {
      EXPECT_EQ(ReadIntegerField(run, keyboard), 12);
    } else {
      EXPECT_EQ(ReadTextField(run, keyboard).bytes(), "12");
    }
    EXPECT_EQ(TakeByte(keyboard), '\n');
  }
}

// After the channel's buffer, 59,488 bytes of the pool are free: a field of
// L bytes is held twice while it is read, so 29,744 is the longest.
TEST(ReadFieldTest, FieldIsHeldTwiceInTextMemory) {
  constexpr std::size_t kLongest = (TextMemory::kCapacity - kDiskBufferSize) / 2;
  struct Case {
    std::string bytes;
    std::size_t value_size;  // 0: error 14
  };
  const std::vector<Case> cases = {
      {std::string(kLongest, 'x') + "\r\n", kLongest},
      {std::string(kLongest + 1, 'x') + "\r\n", 0},
      {"\"" + std::string(kLongest, 'x') + "\"", kLongest},
      {"\"" + std::string(kLongest + 1, 'x') + "\"", 0},
      // The trailing spaces are collected but not kept.
      {std::string(kLongest, 'x') + std::string(100, ' '), 0},
      {std::string(kLongest - 100, 'x') + std::string(150, ' '), kLongest - 100},
  };
  for (const Case& c : cases) {
    Reader reader(c.bytes);
    const std::size_t before = reader.run.memory.InUse();
    try {
      const HeldText field = ReadTextField(reader.run, *reader.channel);
      EXPECT_EQ(field.size(), c.value_size) << c.bytes.size() << " bytes";
      EXPECT_EQ(reader.run.memory.InUse(), before + c.value_size) << "only the value stays held";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(c.value_size, 0u) << c.bytes.size() << " bytes";
      EXPECT_EQ(error.number(), 14);
    }
    EXPECT_EQ(reader.run.memory.InUse(), before);
  }
}

TEST(ReadFieldTest, NumberFieldIsHeldTwiceInTextMemory) {
  constexpr std::size_t kLongest = (TextMemory::kCapacity - kDiskBufferSize) / 2;
  for (const std::size_t length : {kLongest, kLongest + 1}) {
    Reader reader(std::string(length - 1, '0') + "7");
    const std::size_t before = reader.run.memory.InUse();
    int error = 0;
    try {
      EXPECT_EQ(ReadIntegerField(reader.run, *reader.channel), 7);
    } catch (const RunTimeError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, length == kLongest ? 0 : 14) << length;
    EXPECT_EQ(reader.run.memory.InUse(), before);
  }
}

}  // namespace
}  // namespace brindlex
