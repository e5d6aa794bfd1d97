// SPDX-License-Identifier: MIT
#include "config/parse_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

// The value, or the number of the error raised.
struct Outcome {
  // Optional, because 0 is a valid result: "ten" and the empty text both give it, and neither is
  // an error.
  std::optional<int> value;
  int error = 0;
};

Outcome Parse(std::string_view text) {
  try {
    return {ParseNumber(text), 0};
  } catch (const RunTimeError& error) {
    return {std::nullopt, error.number()};
  }
}

// The text is an owned string so that a row can build a long input, such as 400 nines; it outlives
// the view that Parse takes of it.
struct Case {
  std::string text;
  std::optional<int> value;  // nullopt: the error below
  int error = 0;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome got = Parse(c.text);
    EXPECT_EQ(got.value, c.value) << "text \"" << c.text << "\"";
    EXPECT_EQ(got.error, c.error) << "text \"" << c.text << "\"";
  }
}

constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;

// Text without digits is 0 and not an error, and the first byte that cannot continue the number
// ends it. 21 stays 21 here, since the limit on callers belongs to LoadSettings.
TEST(ParseNumberTest, FourthFieldValues) {
  ExpectCases({
      {"12 callers", 12},
      {"ten", 0},
      {"-", 0},
      {"", 0},
      {"-3", -3},
      {"0", 0},
      {"20", 20},
      {"21", 21},
      {"32767", 32767},
      {"32768", std::nullopt, kOverflow},
      {"-32768", -32768},
      {"-32769", std::nullopt, kOverflow},
      {"1,000", 1},
      {" \t\n 7", 7},
      {"+7", 7},
      {"7x9", 7},
  });
}

// The range is checked after rounding, and a half goes to the even neighbour. So 32767.5 becomes
// 32768 and overflows, while -32768.5 becomes -32768 and still fits.
TEST(ParseNumberTest, RoundsHalfToEven) {
  ExpectCases({
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"0.5", 0},
      {"-0.5", 0},
      {"20.5", 20},
      {"21.5", 22},
      {"2.5000001", 3},
      {"32767.4", 32767},
      {"32767.5", std::nullopt, kOverflow},
      {"-32768.5", -32768},
      {"-32768.6", std::nullopt, kOverflow},
      // The written decimal is first rounded to double precision, where it
      // becomes exactly 32767.5.
      {"32767.49999999999999999", std::nullopt, kOverflow},
  });
}

// Digits and exponent are joined before conversion: 15E-1 becomes 0.15e1, which is 1.5 and rounds
// to 2. An E without a digit before it is no exponent, so E5 is 0. An exponent too long for 64
// bits stops growing once it passes the clamp; zero digits give 0 whatever the exponent, and a
// hugely negative one gives 0 too.
TEST(ParseNumberTest, PointsExponentsAndBlanks) {
  ExpectCases({
      {"5.", 5},
      {".5", 0},
      {".6", 1},
      {"1.2.9", 1},
      {"1E1", 10},
      {"1d1", 10},
      {"1e1", 10},
      {"1D1", 10},
      {"15E-1", 2},
      {"25e-1", 2},
      {"1E+2", 100},
      {"5E", 5},
      {"5E-", 5},
      {"E5", 0},
      {".E5", 0},
      {"1\t5", 15},
      {"1\n5", 15},
      {"- 1 2 . 6 E 1", -126},
      {"1E4", 10000},
      {"1E5", std::nullopt, kOverflow},
      {"0.00000000000000000000000000000000000001E38", 1},
      {"1E-400", 0},
      {"0E99999999999999999999", 0},
      {"1E309", std::nullopt, kOverflow},
      {"1E99999999999999999999", std::nullopt, kOverflow},
      {"1E-99999999999999999999", 0},
      {std::string(400, '9'), std::nullopt, kOverflow},
      {"0000000000000000000000000000000000000000000000000042", 42},
  });
}

// Up to 0xFFFF the digits are taken as a signed 16-bit pattern, above that as a signed 32-bit one.
// &HFFFF is therefore -1, &H10000 is 65536 and overflows, and &HFFFF7FFF is -32769, just out of
// range. Blanks end the digits here, unlike in decimals: "&H1 4" is 1.
TEST(ParseNumberTest, AmpersandForms) {
  ExpectCases({
      {"&H14", 20},
      {"&h14", 20},
      {"&O24", 20},
      {"&o24", 20},
      {"&24", 20},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H0000FFFF", -1},
      {"&H10000", std::nullopt, kOverflow},
      {"&HFFFFFFFF", -1},
      {"&HFFFF8000", -32768},
      {"&HFFFF7FFF", std::nullopt, kOverflow},
      {"&H100000000", std::nullopt, kOverflow},
      {"&177777", -1},
      // The sign applies to the value that the digits form.
      {"&H-14", -20},
      {"&H-FFFF", 1},
      {"&H1 4", 1},
      {"&H", 0},
      {"&", 0},
      {"&8", 0},
      {"&Hfg", 15},
      {"  &H14", 20},
  });
}

// The mark's condition is tested before the 16-bit range, which decides the error: 40000% breaks
// its mark and gives 13, while 40000& meets its mark and then overflows with 6. For @ the number
// is scaled by 10,000 and must fit 64 bits, so 922337203685477.5807 passes the mark and one more
// in the last place does not. The marks ! and # set no condition, and whatever follows the first
// mark is ignored.
TEST(ParseNumberTest, TypeMarks) {
  ExpectCases({
      {"20%", 20},
      {"20.5%", std::nullopt, kTypeMismatch},
      {"2E1%", std::nullopt, kTypeMismatch},
      {"32767%", 32767},
      {"-32768%", -32768},
      {"40000%", std::nullopt, kTypeMismatch},
      {"-32769%", std::nullopt, kTypeMismatch},
      {"&HFFFF%", -1},
      {"&H10000%", std::nullopt, kTypeMismatch},
      {"40000", std::nullopt, kOverflow},
      {"40000&", std::nullopt, kOverflow},
      {"20&", 20},
      {"2147483647&", std::nullopt, kOverflow},
      {"2147483648&", std::nullopt, kTypeMismatch},
      {"-2147483648&", std::nullopt, kOverflow},
      {"-2147483649&", std::nullopt, kTypeMismatch},
      {"20.0&", std::nullopt, kTypeMismatch},
      {"1E1&", std::nullopt, kTypeMismatch},
      {"&H14&", 20},
      {"7.2345@", 7},
      {"7.23456@", std::nullopt, kTypeMismatch},
      {"7E0@", std::nullopt, kTypeMismatch},
      {"922337203685477.5807@", std::nullopt, kOverflow},
      {"922337203685477.5808@", std::nullopt, kTypeMismatch},
      {"-922337203685477.5808@", std::nullopt, kOverflow},
      {"-922337203685477.5809@", std::nullopt, kTypeMismatch},
      {"20@", 20},
      {"7!", 7},
      {"7#", 7},
      {"7.5!", 8},
      {"1E5#", std::nullopt, kOverflow},
      {"7 \t%", 7},
      {"7%junk", 7},
      {"7%%", 7},
  });
}

}  // namespace
}  // namespace brindlex
