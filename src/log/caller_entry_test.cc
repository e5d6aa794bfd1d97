// SPDX-License-Identifier: MIT
#include "log/caller_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "log/separator_search.h"
#include "log/text_ops.h"
#include "runtime/recent_callers.h"
#include "runtime/run_time_error.h"
#include "support/error_of.h"
#include "support/scan_parts.h"

namespace brindlex {
namespace {

using testing::ErrorOf;

// The 27 bytes at the end of a detail line that the derivation drops unseen.
const std::string kTail = " on node 1 at 2400 baud  ok";

std::string Detail(const std::string& kept) {
  return kept + kTail;
}

TEST(MakeCallerEntryTest, DerivesEveryEdgeOfTheLayout) {
  ASSERT_EQ(kTail.size(), 27u);
  struct Case {
    const char* what;
    std::string detail;
    std::string entry;  // empty: error 5
  };
  const std::vector<Case> cases = {
      {"worked example", Detail("JOHN DOE called at 10:15 on 09/16/91"),
       "JOHN DOE - at 10:15 on 09/16/91."},
      {"separator at position 1", Detail("called at 10:15 on 09/16/91"), "- at 10:15 on 09/16/91."},
      {"short s gives the name twice", Detail("AL called at 9:05"), "AL - AL called at 9:05."},
      {"separator ends s", Detail("JOHN DOE called at"), "JOHN DOE - JOHN DOE called at."},
      {"spaces around the name", Detail("   JANE ROE    called at 22:01 on 12/31/91   "),
       "JANE ROE    - 22:01 on 12/31/91."},
      {"spaces before an empty name", Detail("   called at 10:15 on 09/16/91"),
       "- at 10:15 on 09/16/91."},
      {"time part of spaces only", Detail("JOHN DOE called at" + std::string(20, ' ')),
       "JOHN DOE -."},
      {"tab before the name", Detail("\tJOHN DOE called at 10:15 on 09/16/91"),
       "\tJOHN DOE - at 10:15 on 09/16/91."},
      {"LF at the start", Detail("\nJOHN DOE called at 10:15 on 09/16/91"),
       "\nJOHN DOE - at 10:15 on 09/16/91."},
      {"separator twice", Detail("JOHN called at HOME called at 10:15 on 09/16/91"),
       "JOHN - at 10:15 on 09/16/91."},
      {"code page 437 bytes kept", Detail("Jos\x82 M\x81ller called at 10:15 on 09/16/91"),
       "Jos\x82 M\x81ller - at 10:15 on 09/16/91."},
      {"second separator in the tail",
       "JOHN called at 10:15" + std::string("called at 10:15 on 09/16/91"),
       "JOHN - JOHN called at 10:15."},
      {"empty line", "", ""},
      {"26 bytes", kTail.substr(1), ""},
      {"exactly 27 bytes", kTail, ""},
      {"27 bytes holding the separator", "called at 10:15 on 09/16/91", ""},
      {"separator wholly in the tail", "JOHN DOE called at 10:15 on 09/16/91", ""},
      {"separator reaching into the tail", "JOHN DOE call" + std::string("ed at") + kTail.substr(5),
       ""},
      {"separator in other letter case", Detail("JOHN DOE Called at 10:15 on 09/16/91"), ""},
      {"no separator", Detail("JOHN DOE at 10:15 on 09/16/91"), ""},
      {"a byte between the c and the rest", Detail("I cballed at 11:11 on 11/11/91"), ""},
      {"the separator on either side of an 8-byte step",
       Detail("ABCDEFGcalled at 10:15 on 09/16/91"), "ABCDEFG- at 10:15 on 09/16/91."},
      {"a c in every place before the separator",
       Detail("cccccccccccccccc called at 10:15 on 09/16/91"),
       "cccccccccccccccc - at 10:15 on 09/16/91."},
      {"marker line as detail line", "CALLER #2", ""},
  };
  for (const Case& c : cases) {
    TextMemory memory;
    std::string entry;
    const int error = ErrorOf([&] { entry = MakeCallerEntry(memory, c.detail).bytes(); });
    if (c.entry.empty()) {
      EXPECT_EQ(error, 5) << c.what;
    } else {
      EXPECT_EQ(error, 0) << c.what;
      EXPECT_EQ(entry, c.entry) << c.what;
    }
    EXPECT_EQ(memory.InUse(), 0u) << c.what;
  }
}

TEST(MakeCallerEntryTest, WorkedExampleSizes) {
  const std::string detail = Detail("JOHN DOE called at 10:15 on 09/16/91");
  ASSERT_EQ(detail.size(), 63u);
  TextMemory memory;
  const HeldText entry = MakeCallerEntry(memory, detail);
  EXPECT_EQ(entry.size(), 32u);
  EXPECT_EQ(memory.InUse(), 32u);  // only the entry outlives the derivation
}

// The derivation holds s, name and tail together at its peak: 36 + 9 + 20
// bytes for the worked example.
TEST(MakeCallerEntryTest, NeedsRoomForItsTextsAtThePeak) {
  const std::string detail = Detail("JOHN DOE called at 10:15 on 09/16/91");
  for (const std::size_t free_bytes : {65u, 64u, 10u}) {
    TextMemory memory;
    memory.Acquire(TextMemory::kCapacity - free_bytes);
    EXPECT_EQ(ErrorOf([&] { MakeCallerEntry(memory, detail); }), free_bytes >= 65 ? 0 : 14)
        << free_bytes << " bytes free";
    EXPECT_EQ(memory.Free(), free_bytes) << "the intermediate texts are released";
  }
}

// The room the derivation needs is the largest of its holdings, worked out
// here from the texts themselves: s; s, name and tail; t with name and tail;
// t and its right-trimmed form; that and the trimmed form; the trimmed form
// and the entry.
TEST(MakeCallerEntryTest, NeedsTheRoomOfItsLargestHolding) {
  const auto trim_right = [](std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  const std::vector<std::string> kept_parts = {
      "JOHN DOE called at 10:15 on 09/16/91",
      "   JOHN DOE called at 10:15 on 09/16/91",
      "JOHN DOE called at 10:15            ",
      "JOHN DOE called at" + std::string(20, ' '),
      "    called at" + std::string(20, ' '),
      std::string(300, 'N') + " called at 10:15 on 09/16/91",
      "X called at 1",
  };
  for (const std::string& kept : kept_parts) {
    const std::string name = kept.substr(0, kept.find("called at"));
    const std::string tail = kept.substr(kept.size() - std::min<std::size_t>(kept.size(), 20));
    const std::string t = name + "- " + tail;
    const std::string right = trim_right(t);
    const std::string trimmed = right.substr(right.find_first_not_of(' '));
    const std::size_t peak = std::max(
        {kept.size(), kept.size() + name.size() + tail.size(), name.size() + tail.size() + t.size(),
         t.size() + right.size(), right.size() + trimmed.size(), 2 * trimmed.size() + 1});
    for (const std::size_t free_bytes : {peak, peak - 1}) {
      TextMemory memory;
      memory.Acquire(TextMemory::kCapacity - free_bytes);
      std::string entry;
      EXPECT_EQ(ErrorOf([&] { entry = MakeCallerEntry(memory, Detail(kept)).bytes(); }),
                free_bytes == peak ? 0 : 14)
          << '"' << kept << "\" with " << free_bytes << " bytes free";
      if (free_bytes == peak) {
        EXPECT_EQ(entry, trimmed + ".") << kept;
      }
    }
  }
}

// The scan lays the entry out and has the list write it, with copies of
// fixed length into the list's room: the kept bytes are MakeCallerEntry's,
// for every name length across those copies and the list's inline length,
// every shape of the time, and a line that ends where the layout's reads
// end (it stands in storage of its own size).
TEST(MakeCallerEntryTest, WrittenIntoTheListAsMadeAlone) {
  const std::vector<std::string> times = {" 10:15 on 09/16/91", " 10:15", "", std::string(20, ' '),
                                          " 10:15 on 09/16/91    "};
  TextMemory memory;
  RecentCallers callers;
  callers.Capacity = 2;
  std::vector<std::string> kept;
  for (std::size_t name_size = 0; name_size <= 100; ++name_size) {
    for (const std::string& time : times) {
      for (const std::size_t lead : {0u, 3u}) {
        std::string name(name_size, 'N');
        for (std::size_t i = 0; i < std::min(lead, name_size); ++i) name[i] = ' ';
        const std::string text = Detail(name + "called at" + time);
        const std::unique_ptr<char[]> line(new char[text.size()]);
        std::memcpy(line.get(), text.data(), text.size());
        const std::string_view detail(line.get(), text.size());

        TextMemory alone;
        const std::string expected = MakeCallerEntry(alone, detail).bytes();
        const CallerEntryLayout layout = LayOutCallerEntry(memory, detail, detail.size());
        ASSERT_EQ(layout.size(), expected.size()) << '"' << text << '"';
        AddCallerWritten<EntryRoom::kKnown>(callers, memory, layout.size(), [&layout](char* out) {
          WriteCallerEntry(layout, out);
        });
        kept.push_back(expected);
        if (kept.size() > 2) kept.erase(kept.begin());
        ASSERT_EQ(callers.Count, static_cast<std::int16_t>(kept.size()));
        for (std::size_t k = 1; k <= kept.size(); ++k) {
          ASSERT_EQ(callers.Slot(static_cast<int>(k)).bytes(), kept[k - 1])
              << '"' << text << "\" slot " << k;
        }
        std::size_t held = 0;
        for (const std::string& entry : kept) held += entry.size();
        ASSERT_EQ(memory.InUse(), held);
      }
    }
  }
}

// Every separator search of this build finds what TextFind finds, wherever
// "c"s, parts of the separator and the separator itself stand, at every
// length, with the tail's bytes after s.
TEST(SeparatorSearchTest, EveryKernelFindsWhatTextFindFinds) {
  std::mt19937 random(5);
  const std::string pieces[] = {"c", "called at", "calle", "alled at", "cc", "x", " ", "b"};
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const std::size_t size = random() % 48;
    while (s.size() < size) s += pieces[random() % std::size(pieces)];
    s.resize(size);
    const std::string line = s + std::string(27, 'c');
    const std::size_t expected = TextFind(s, "called at");
    for (const SeparatorSearch search : SeparatorSearchesOfThisBuild()) {
      EXPECT_EQ(search(line.data(), s.size()), expected) << '"' << s << '"';
    }
  }
}

}  // namespace
}  // namespace brindlex
