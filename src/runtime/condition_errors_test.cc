// SPDX-License-Identifier: MIT
#include "runtime/condition_errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace brindlex {
namespace {

using platform::Condition;

// The position in this array is the key to the table below: entry i of a list in a Column is the
// error expected for condition i here. Reordering or inserting a condition shifts the meaning of
// the 17-number lists, so they must change with it.
constexpr Condition kAllConditions[] = {
    Condition::kFileNotFound,      Condition::kPathNotFound,  Condition::kTooManyFiles,
    Condition::kAccessDenied,      Condition::kIsDirectory,   Condition::kLockConflict,
    Condition::kWriteProtected,    Condition::kDirectoryFull, Condition::kDiskFull,
    Condition::kDeviceUnavailable, Condition::kIoError,       Condition::kNotReady,
    Condition::kUnknownMedia,      Condition::kOutOfPaper,    Condition::kWriteFault,
    Condition::kDeviceFailure,     Condition::kBadName,
};

// Each kind of call, with the error of every condition on a disk file, in
// the order of kAllConditions.
struct Column {
  RefusedCall call;
  std::vector<int> disk;
  // Same order as disk, for calls on a character device. Read, write and close need the second
  // list: kNotReady, at index 11, is 71 on a disk file but 24 on a device.
  std::vector<int> device;
};

TEST(RefusalErrorTest, EveryCallAndConditionHasItsNumber) {
  // The parentheses matter: they make 17 copies of 68, while braces would make a list of the two
  // numbers 17 and 68.
  const std::vector<int> all68(17, 68);
  const std::vector<int> all57(17, 57);
  // The last five conditions are the critical errors: not ready, unknown
  // media, out of paper, write fault, any other.
  const std::vector<Column> columns = {
      {RefusedCall::kDriveQuery, all68, all68},
      {RefusedCall::kCurrentDirectory, all68, all68},
      {RefusedCall::kOpenForReading,
       {53, 76, 67, 75, 75, 70, 53, 53, 53, 68, 53, 71, 72, 27, 25, 57, 64},
       all68},
      {RefusedCall::kOpenForWriting,
       {67, 76, 67, 75, 75, 70, 70, 67, 67, 67, 67, 71, 72, 27, 25, 57, 64},
       all68},
      {RefusedCall::kCreate,
       {67, 76, 67, 75, 75, 70, 70, 67, 67, 67, 67, 71, 72, 27, 25, 57, 64},
       all68},
      {RefusedCall::kOpenDevice, all68, all68},
      {RefusedCall::kRawMode, all57, all57},
      {RefusedCall::kSerialLine, all57, all57},
      {RefusedCall::kRead,
       {75, 75, 75, 75, 75, 70, 75, 75, 75, 75, 75, 71, 72, 27, 25, 57, 75},
       {57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 24, 57, 27, 25, 57, 57}},
      {RefusedCall::kWrite,
       {75, 75, 75, 75, 75, 70, 70, 75, 61, 75, 75, 71, 72, 27, 25, 57, 75},
       {57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 24, 57, 27, 25, 57, 57}},
      {RefusedCall::kClose,
       {75, 75, 75, 75, 75, 70, 75, 75, 75, 75, 75, 71, 72, 27, 25, 57, 75},
       {57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 24, 57, 27, 25, 57, 57}},
  };
  for (const Column& column : columns) {
    // Indexing a vector with [] checks no bounds, so a list needs a number for each condition. For
    // example, i = 8 is kDiskFull, which gives 61 for a disk write but 75 for a disk close.
    for (std::size_t i = 0; i < std::size(kAllConditions); ++i) {
      const Condition condition = kAllConditions[i];
      EXPECT_EQ(static_cast<int>(RefusalError(column.call, condition, false)), column.disk[i])
          << static_cast<int>(column.call) << " " << platform::ConditionName(condition);
      EXPECT_EQ(static_cast<int>(RefusalError(column.call, condition, true)), column.device[i])
          << static_cast<int>(column.call) << " " << platform::ConditionName(condition)
          << " on a device";
    }
  }
}

}  // namespace
}  // namespace brindlex
