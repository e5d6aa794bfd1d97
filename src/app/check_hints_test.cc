// SPDX-License-Identifier: MIT
#include "app/check_hints.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform_wrapper.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

TEST(CheckHintsTest, Utf16IsABomOrANulBesideEveryOtherByte) {
  struct Case {
    std::string start;
    bool utf16;
  } const cases[] = {
      {"\xFF\xFE", true},
      {"\xFE\xFF", true},
      {std::string("C\0A\0L\0L\0", 8), true},
      {std::string("\0C\0A\0L\0L", 8), true},
      {std::string("C\0A\0L\0L\0E\0R\0S\x01", 13), true},  // an odd byte past the pairs
      {std::string("C\0A\0", 4), true},
      {std::string("C\0", 2), false},  // too little to tell
      {std::string("\0\0\0\0", 4), false},
      {std::string("C\0AL\0L", 6), false},
      {"CALLERS.LOG\r\n", false},
      {"\xEF\xBB\xBF"
       "CALLERS.LOG",
       false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeUtf16(c.start), c.utf16) << testing::PrintToString(c.start);
  }
}

// A host that gives short names to the long names it holds.
class ShortNames final : public platform::PlatformWrapper {
 public:
  ShortNames(platform::Platform& os, std::map<std::string, std::string> names)
      : PlatformWrapper(os), names_(std::move(names)) {}
  std::optional<std::string> ShortName(const std::string& host_path) override {
    const auto found = names_.find(host_path);
    if (found == names_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> names_;
};

// Where the host gives a long name a short one, the hint names it, found
// beside the components before it in their host spelling; elsewhere the
// hint says where to find one.
TEST(CheckHintsTest, ALongNameThatHasAShortOneIsToldIt) {
  platform::FakePlatform fake;
  fake.AddDirectory("/bbs/My BBS & Co");
  ShortNames os(fake, {{"/bbs/My BBS & Co", "MYBBS~1"}});
  EXPECT_EQ(NameHints(os, "my bbs & co\\callers.log", ErrorCode::kPathNotFound),
            (std::vector<std::string>{
                "Hint: the folder \"my bbs & co\" has more than 8 bytes before its point: the DOS "
                "rules make it \"MY BBS &. CO\". Use the short name that the system gives it, "
                "\"MYBBS~1\"."}));
  EXPECT_EQ(NameHints(os, "My.BBS.Files\\callers.log", ErrorCode::kBadFileName),
            (std::vector<std::string>{
                "Hint: the folder \"My.BBS.Files\" holds a second point; a DOS name holds at most "
                "one, with at most 8 bytes before it and 3 after it. Use NAME.EXT, or on Windows "
                "the short name that `dir /x` shows."}));
  EXPECT_EQ(NameHints(os, "KYBD:", ErrorCode::kBadFileName), std::vector<std::string>());
  EXPECT_EQ(NameHints(os, "callers.log"), std::vector<std::string>());
}

}  // namespace
}  // namespace brindlex
