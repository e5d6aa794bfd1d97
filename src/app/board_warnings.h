// SPDX-License-Identifier: MIT
// The warnings of the dry run: what makes a valid board suspicious, each
// kind told once, with how often it was found and where it was found first.
#ifndef BRINDLEX_APP_BOARD_WARNINGS_H_
#define BRINDLEX_APP_BOARD_WARNINGS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex {

enum class Warning {
  kNoCallersKept,       // MaxCallers of 0 or less
  kTooManyCallers,      // MaxCallers above 20: 10 are kept
  kByteOrderMark,       // brindlex.dat begins with a UTF-8 byte-order mark
  kSettingsUtf16,       // brindlex.dat looks like UTF-16
  kUtf8Title,           // the title holds UTF-8 sequences
  kLogUtf16,            // the caller log looks like UTF-16
  kLogByteOrderMark,    // the caller log begins with a UTF-8 byte-order mark
  kLogLooksLikeReport,  // the caller log begins with the report's rule line
  kNoRecords,           // the caller log holds lines but no record
  kRecordsAfterEnd,     // marker lines after the 0x1A that ends the log's data
  kTimePart,            // an entry's time part does not read as "at HH:MM on MM/DD/YY"
  kUtf8Entry,           // an entry holds UTF-8 sequences
  kForeignReport,       // the report is an existing file that is no report
};

// Whether the bytes hold a UTF-8 sequence of two to four bytes (a lead byte
// and its continuation bytes, as UTF-8 encodes a character above U+007F).
bool HoldsUtf8Sequence(std::string_view bytes);

// Whether a shown time reads as "at HH:MM on MM/DD/YY", with digits.
bool ReadsAsTime(std::string_view time);

class BoardWarnings {
 public:
  // One more finding of the kind; the first one's file, line (0: none) and
  // text are the ones shown.
  void Add(Warning kind, std::string_view file, std::uint64_t line, std::string_view text);
  // Whether the kind was found: a later finding needs no place of its own.
  bool Has(Warning kind) const { return found_.contains(kind); }
  bool empty() const { return found_.empty(); }

  // One line per kind, in the order of the kinds, without line ends:
  // "Warning: <file>, line <n>: <text>." and, found more than once, how
  // often.
  std::vector<std::string> Lines() const;

 private:
  struct Found {
    std::string file;
    std::uint64_t line = 0;
    std::string text;
    std::uint64_t count = 0;
  };
  std::map<Warning, Found> found_;
};

}  // namespace brindlex

#endif  // BRINDLEX_APP_BOARD_WARNINGS_H_
