// SPDX-License-Identifier: MIT
#include "config/parse_number.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

// Where the written number stands, and what a type mark must know of it.
struct Scanned {
  bool ampersand = false;
  std::uint64_t ampersand_digits = 0;  // the digits' value, before the sign
  bool negative = false;
  std::string integer_digits;   // as written, leading zeros included
  std::string fraction_digits;  // after the point
  bool has_point = false;
  bool has_exponent = false;
  bool exponent_negative = false;
  std::int64_t exponent = 0;  // clamped far beyond any double's reach
  char mark = '\0';
};

constexpr std::int64_t kExponentClamp = 1'000'000'000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsTypeMark(char c) {
  return c == '%' || c == '&' || c == '@' || c == '!' || c == '#';
}

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// &H, &O or a bare &: digits without blanks; the first other byte ends them.
// A value beyond 32 bits cannot be formed at all and is an overflow.
std::size_t ScanAmpersand(std::string_view text, std::size_t at, Scanned& number, CallSite site) {
  number.ampersand = true;
  int base = 8;
  if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
    base = 16;
    ++at;
  } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
    ++at;
  }
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    number.negative = text[at] == '-';
    ++at;
  }
  for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
    number.ampersand_digits = number.ampersand_digits * static_cast<unsigned>(base) +
                              static_cast<unsigned>(DigitValue(text[at]));
    if (number.ampersand_digits > 0xFFFF'FFFFu) Raise(ErrorCode::kOverflow, site);
  }
  return at;
}

// Sign, digits with at most one point, then E or D with an optional sign and
// digits; blanks between these characters are ignored. Returns where the
// number stopped, past any blanks that followed it.
std::size_t ScanDecimal(std::string_view text, std::size_t at, Scanned& number) {
  auto skip_blanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    number.negative = text[at] == '-';
    ++at;
  }
  for (;; ++at) {
    skip_blanks();
    if (at >= text.size()) return at;
    const char c = text[at];
    if (IsDigit(c)) {
      (number.has_point ? number.fraction_digits : number.integer_digits).push_back(c);
    } else if (c == '.' && !number.has_point) {
      number.has_point = true;
    } else {
      break;
    }
  }
  const char letter = text[at];
  const bool any_digit = !number.integer_digits.empty() || !number.fraction_digits.empty();
  if (!any_digit || (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd')) {
    return at;
  }
  number.has_exponent = true;
  ++at;
  skip_blanks();
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    number.exponent_negative = text[at] == '-';
    ++at;
  }
  for (;; ++at) {
    skip_blanks();
    if (at >= text.size() || !IsDigit(text[at])) return at;
    if (number.exponent < kExponentClamp) number.exponent = number.exponent * 10 + (text[at] - '0');
  }
}

// The written decimal as the nearest double; nullopt when it is too large
// for double precision. A value too small for it is 0.
std::optional<double> DecimalValue(const Scanned& number) {
  std::string digits = number.integer_digits + number.fraction_digits;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  const std::size_t last = digits.find_last_not_of('0');
  // value = 0.<significant> * 10^scale
  const auto integer_places = static_cast<std::int64_t>(number.integer_digits.size());
  std::int64_t scale = integer_places - static_cast<std::int64_t>(first);
  scale += number.exponent_negative ? -number.exponent : number.exponent;
  if (scale > 400) return std::nullopt;
  if (scale < -400) return 0.0;
  std::string clean = "0.";
  clean.append(digits, first, last - first + 1);
  clean += 'e';
  clean += std::to_string(scale);
  double value = 0.0;
  const std::from_chars_result result =
      std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (scale > 0) return std::nullopt;
    value = 0.0;
  }
  return number.negative ? -value : value;
}

// Whether the digits, scaled by four decimal places, fit a signed 64-bit
// fixed-point value. REQUIRES: no exponent and at most four fraction digits.
bool FitsFixedPoint(const Scanned& number) {
  std::string scaled = number.integer_digits + number.fraction_digits;
  scaled.append(4 - number.fraction_digits.size(), '0');
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;  // the magnitude of INT64_MIN
  const std::uint64_t limit = number.negative ? kLowest : kLowest - 1;
  std::uint64_t value = 0;
  for (const char c : scaled) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool Within(std::optional<double> value, double low, double high) {
  return value && *value >= low && *value <= high;
}

// The condition of the type mark that followed the number.
bool MeetsMark(const Scanned& number, std::optional<double> value) {
  const bool whole_as_written = !number.has_point && !number.has_exponent;
  switch (number.mark) {
    case '%':
      if (number.ampersand) return number.ampersand_digits <= 0xFFFF;
      return whole_as_written && Within(value, -32768.0, 32767.0);
    case '&': return whole_as_written && Within(value, -2147483648.0, 2147483647.0);
    case '@':
      if (number.ampersand) return true;
      return !number.has_exponent && number.fraction_digits.size() <= 4 && FitsFixedPoint(number);
    default: return true;
  }
}

}  // namespace

std::int16_t ParseNumber(std::string_view text, CallSite site) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;

  Scanned number;
  std::optional<double> value;
  if (at < text.size() && text[at] == '&') {
    at = ScanAmpersand(text, at + 1, number, site);
    const std::uint64_t digits = number.ampersand_digits;
    const double read = digits <= 0xFFFF ? static_cast<double>(static_cast<std::int16_t>(digits))
                                         : static_cast<double>(static_cast<std::int32_t>(digits));
    value = number.negative ? -read : read;
  } else {
    at = ScanDecimal(text, at, number);
    value = DecimalValue(number);
  }
  if (at < text.size() && IsTypeMark(text[at])) number.mark = text[at];
  if (!MeetsMark(number, value)) Raise(ErrorCode::kTypeMismatch, site);

  if (!value) Raise(ErrorCode::kOverflow, site);
  const double rounded = std::nearbyint(*value);
  if (rounded < -32768.0 || rounded > 32767.0) Raise(ErrorCode::kOverflow, site);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace brindlex
