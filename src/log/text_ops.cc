#include "log/text_ops.h"

#include "runtime/run_time_error.h"
#include "runtime/text_memory.h"

namespace brindlex {

std::string_view TextLeft(std::string_view t, std::ptrdiff_t n, const CallSite& site) {
  if (n < 0) Raise(ErrorCode::kIllegalFunctionCall, site);
  return t.substr(0, static_cast<std::size_t>(n));
}

std::string_view TextRight(std::string_view t, std::ptrdiff_t n, const CallSite& site) {
  if (n < 0) Raise(ErrorCode::kIllegalFunctionCall, site);
  const auto count = static_cast<std::size_t>(n);
  if (count >= t.size()) return t;
  return t.substr(t.size() - count);
}

std::size_t TextFind(std::string_view t, std::string_view p) {
  if (t.empty()) return 0;
  const std::size_t at = t.find(p);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string TextJoin(std::string_view a, std::string_view b, const CallSite& site) {
  if (a.size() + b.size() > kMaxTextLength) Raise(ErrorCode::kIllegalFunctionCall, site);
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

bool TextEquals(std::string_view a, std::string_view b) {
  return a == b;
}

std::string_view TextTrimRight(std::string_view t) {
  const std::size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : t.substr(0, last + 1);
}

std::string_view TextTrimLeft(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : t.substr(first);
}

}  // namespace brindlex
