// A model of the caller log's rules, written from their description alone:
// the lines of the data, the entry text of a detail line and the scan. The
// fuzz targets compare the program with it.
#ifndef BRINDLEX_FUZZ_CALLER_LOG_MODEL_H_
#define BRINDLEX_FUZZ_CALLER_LOG_MODEL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/run_time_error.h"

namespace brindlex::fuzz {

inline constexpr std::size_t kMaxText = 32767;

// Whether NUL bytes stand between a byte and the one the line rules look at
// next to it (LF NUL CR, CR NUL LF). The rules do not settle whether a dropped
// NUL separates them, so the model is not compared on such logs.
inline bool HasNulBetween(std::string_view data, char first, char second) {
  for (std::size_t i = 0; i + 2 < data.size(); ++i) {
    if (data[i] != first || data[i + 1] != '\0') continue;
    std::size_t j = i + 1;
    while (j < data.size() && data[j] == '\0') ++j;
    if (j < data.size() && data[j] == second) return true;
  }
  return false;
}

// The lines of the data by the line rules: the data end at the first 0x1A; a
// CR ends a line and takes an LF right after it along; an LF is an ordinary
// byte, and so is a CR right after a run of LFs; NUL bytes are dropped.
inline std::vector<std::string> ModelLines(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::string line;
    bool after_lf = false;
    while (i < data.size()) {
      const char byte = data[i++];
      if (byte == '\r' && !after_lf) {
        if (i < data.size() && data[i] == '\n') ++i;
        break;
      }
      if (byte == '\0') continue;
      line.push_back(byte);
      after_lf = byte == '\n';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

inline std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The entry text of a detail line, or nullopt where the derivation raises
// error 5.
inline std::optional<std::string> ModelEntry(std::string_view detail) {
  if (detail.size() < 27) return std::nullopt;
  const std::string_view s = detail.substr(0, detail.size() - 27);
  const std::size_t at = s.find("called at");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view name = s.substr(0, at);
  const std::string_view tail = s.size() > 20 ? s.substr(s.size() - 20) : s;
  if (name.size() + 2 > kMaxText || name.size() + 2 + tail.size() > kMaxText) {
    return std::nullopt;
  }
  const std::string joined = std::string(name) + "- " + std::string(tail);
  std::string entry(TrimSpaces(joined));
  if (entry.size() + 1 > kMaxText) return std::nullopt;
  entry.push_back('.');
  return entry;
}

struct ModelScan {
  std::vector<std::string> kept;  // oldest first
  std::optional<ErrorCode> error;
};

inline ModelScan ModelScanOf(const std::vector<std::string>& lines, int capacity) {
  ModelScan scan;
  for (std::size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i++];
    if (line.size() < 8 || line.compare(0, 8, "CALLER #") != 0) continue;
    if (i == lines.size()) {
      scan.error = ErrorCode::kInputPastEndOfFile;
      break;
    }
    std::optional<std::string> entry = ModelEntry(lines[i++]);
    if (!entry) {
      scan.error = ErrorCode::kIllegalFunctionCall;
      break;
    }
    if (capacity <= 0) continue;
    if (scan.kept.size() == static_cast<std::size_t>(capacity)) scan.kept.erase(scan.kept.begin());
    scan.kept.push_back(std::move(*entry));
  }
  return scan;
}

}  // namespace brindlex::fuzz

#endif  // BRINDLEX_FUZZ_CALLER_LOG_MODEL_H_
