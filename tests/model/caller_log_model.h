// SPDX-License-Identifier: MIT
// The reference model of the caller log, for the tests and the fuzz targets:
// the lines of the data and the scan by LineRules (log/line_rules.h), and the
// entry text of a detail line by the steps of its derivation, with the text
// operations as they are written (model/text_ops.h). Text memory is not
// modelled: it holds for inputs too small to exhaust it.
#ifndef BRINDLEX_TESTS_MODEL_CALLER_LOG_MODEL_H_
#define BRINDLEX_TESTS_MODEL_CALLER_LOG_MODEL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/line_rules.h"
#include "model/text_ops.h"
#include "runtime/run_time_error.h"

namespace brindlex::model {

// The lines of a file's data, as a ReadLine loop that tests the end before
// each line returns them.
inline std::vector<std::string> ModelLines(std::string_view data) {
  LineRules rules;
  std::vector<std::string> lines;
  std::string line;
  for (const char byte : data) {
    const LineRules::Step step = rules.Take(byte);
    if (step == LineRules::Step::kDataEnd) break;
    if (step == LineRules::Step::kLineByte) line.push_back(byte);
    if (step == LineRules::Step::kLineEnd) lines.push_back(std::exchange(line, {}));
  }
  if (rules.EndOfData()) lines.push_back(std::move(line));
  return lines;
}

// The entry text of a detail line, or nullopt where the derivation raises
// error 5.
inline std::optional<std::string> ModelEntry(std::string_view d) {
  try {
    const std::string_view s = TextLeft(d, static_cast<std::ptrdiff_t>(d.size()) - 27);
    const std::size_t found = s.find("called at");
    const std::size_t p = found == std::string_view::npos ? 0 : found + 1;
    const std::string_view name = TextLeft(s, static_cast<std::ptrdiff_t>(p) - 1);
    const std::string_view tail = TextRight(s, 20);
    const std::string t = TextJoin(TextJoin(name, "- "), tail);
    return TextJoin(TextTrimLeft(TextTrimRight(t)), ".");
  } catch (const RunTimeError& error) {
    if (error.code() != ErrorCode::kIllegalFunctionCall) throw;
    return std::nullopt;
  }
}

struct ModelScan {
  std::vector<std::string> kept;  // oldest first
  std::optional<ErrorCode> error;
};

// The scan of the data with a list of that capacity (every value below 1
// keeps nothing): the entries kept when it stops, and its error, if any.
inline ModelScan ModelScanOf(std::string_view data, LogSource source, int capacity) {
  ModelScan scan;
  LineRules rules(source);
  std::string line;
  // False once the scan has stopped with an error.
  const auto end_line = [&] {
    const std::string ended = std::exchange(line, {});
    if (rules.line() != LineRules::Line::kDetailLine) return true;
    std::optional<std::string> entry = ModelEntry(ended);
    if (!entry) {
      scan.error = ErrorCode::kIllegalFunctionCall;
      return false;
    }
    if (capacity <= 0) return true;
    if (scan.kept.size() == static_cast<std::size_t>(capacity)) scan.kept.erase(scan.kept.begin());
    scan.kept.push_back(std::move(*entry));
    return true;
  };
  for (const char byte : data) {
    const LineRules::Step step = rules.Take(byte);
    if (step == LineRules::Step::kDataEnd) break;
    if (step == LineRules::Step::kLineByte) line.push_back(byte);
    if (step == LineRules::Step::kLineEnd && !end_line()) return scan;
  }
  if (rules.EndOfData() && !end_line()) return scan;
  if (rules.awaiting_detail()) scan.error = ErrorCode::kInputPastEndOfFile;
  return scan;
}

}  // namespace brindlex::model

#endif  // BRINDLEX_TESTS_MODEL_CALLER_LOG_MODEL_H_
