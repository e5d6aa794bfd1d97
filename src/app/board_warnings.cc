// SPDX-License-Identifier: MIT
#include "app/board_warnings.h"

namespace brindlex {

// Byte tests for UTF-8 and for the log's time form, and a collector that folds repeated findings
// into one text per kind. Add keeps the first finding's place and text and counts the rest; Lines
// turns that into sentences.
bool HoldsUtf8Sequence(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    // A lone C3 stops here, as 0 + 2 is above 1. A failed lead skips just one byte, so C3 C3 8B is
    // still found from its second byte.
    if (length == 0 || at + length > bytes.size()) continue;
    bool continued = true;
    for (std::size_t k = 1; k < length; ++k) {
      continued = continued && (static_cast<unsigned char>(bytes[at + k]) & 0xC0) == 0x80;
    }
    if (continued) return true;
  }
  return false;
}

bool ReadsAsTime(std::string_view time) {
  constexpr std::string_view kForm = "at 00:00 on 00/00/00";
  if (time.size() != kForm.size()) return false;
  for (std::size_t k = 0; k < kForm.size(); ++k) {
    const bool digit = time[k] >= '0' && time[k] <= '9';
    // A '0' in the form takes any digit; ranges are not checked, so 00/00/00 passes.
    if (kForm[k] == '0' ? !digit : time[k] != kForm[k]) return false;
  }
  return true;
}

void BoardWarnings::Add(Warning kind, std::string_view file, std::uint64_t line,
                        std::string_view text) {
  Found& found = found_[kind];
  // The lookup above creates a missing entry with count 0, which marks the first finding.
  if (found.count++ == 0) {
    found.file = file;
    found.line = line;
    found.text = text;
  }
}

std::vector<std::string> BoardWarnings::Lines() const {
  std::vector<std::string> lines;
  // The map sorts by enum value, so the order of Add calls does not matter.
  for (const auto& [kind, found] : found_) {
    std::string line = "Warning: " + found.file;
    if (found.line != 0) line += ", line " + std::to_string(found.line);
    line += ": " + found.text;
    if (found.count > 1) {
      line += " (" + std::to_string(found.count) + " times; the first " +
              (found.line != 0 ? "in this line" : "shown") + ")";
    }
    lines.push_back(line + ".");
  }
  return lines;
}

}  // namespace brindlex
