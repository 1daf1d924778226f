/*
 * Runs a table of texts through ParseIntegerText and checks each result against a signed 32-bit
 * value, or against an empty optional where the text must be refused.
 */
#include "toolkit/core/IntegerText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Leading spaces, then at most one sign, may stand before decimal digits or before hex digits
// marked by $, x or 0x; a tab in front or anything after the digits refuses the text.
TEST(IntegerText, AcceptsAndRejectsByTheRule) {
  constexpr std::int32_t kMin = INT32_MIN;
  constexpr std::int32_t kMax = INT32_MAX;
  const std::nullopt_t reject = std::nullopt;
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // Hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is out
  // of range; leading zeros count toward neither limit.
  const Case cases[] = {
      {"0", 0},
      {"2", 2},
      {"   2", 2},
      {"+2", 2},
      {"-2", -2},
      {" -0", 0},
      {"007", 7},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"00000000002147483647", kMax},
      {"0x2", 2},
      {"0X2", 2},
      {"$2", 2},
      {"x2", 2},
      {"X2", 2},
      {"-0x10", -16},
      {"+$1f", 31},
      {"$FFFFFFFF", -1},
      {"$ffffffff", -1},
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"-$80000000", kMin},  // negation wraps in 32 bits
      {"-$FFFFFFFF", 1},
      {"$0000000000FFFFFFFF", -1},
      {"", reject},
      {"   ", reject},
      {"+", reject},
      {"-", reject},
      {"$", reject},
      {"x", reject},
      {"0x", reject},
      {"-0X", reject},
      {"2147483648", reject},
      {"-2147483649", reject},
      {"99999999999999999999999", reject},
      {"$100000000", reject},
      {"$FFFFFFFFF", reject},
      {"2 ", reject},
      {"\t2", reject},
      {"2.0", reject},
      {"1e3", reject},
      {"abc", reject},
      {"--2", reject},
      {"+-2", reject},
      {"$-2", reject},
      {"0x$2", reject},
      {"00x2", reject},
      {"0x2g", reject},
      {"$ 2", reject},
      {"- 2", reject},
      {std::string("2\0", 2), reject},
      {"\"2\"", reject},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolkit::ParseIntegerText(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
