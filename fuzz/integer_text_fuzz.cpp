// The integer text rule against a plain model of it: the text is cut into its parts (spaces,
// sign, prefix, digits) first, and the digits are summed in 128 bits before any range check.
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "toolkit/core/IntegerText.h"

namespace {

using Wide = __int128;

// Stops growing far above every accepted magnitude, so long runs of digits cannot overflow.
constexpr Wide kCeiling = Wide{1} << 100;

// Empty text passes, so callers reject an empty digit run themselves.
bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (char c : text)
    if (!accept(c)) return false;
  return true;
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects digits already checked against the base. Clamping after each step keeps the next product
// within 16 * 2^100 + 15, which fits in Wide.
Wide Accumulate(std::string_view digits, int base) {
  Wide value = 0;
  for (char c : digits) {
    // Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 'f' (0x66), giving 15.
    const int digit = IsDecimal(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * base + digit;
    if (value > kCeiling) value = kCeiling;
  }
  return value;
}

std::optional<std::int32_t> Model(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(first);

  bool negative = false;
  // The text still holds a non-space character here, so front() is valid; after the sign is
  // removed, it may be empty.
  if (rest.front() == '-' || rest.front() == '+') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }

  std::string_view hexDigits;
  bool hex = false;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    hex = true;
    hexDigits = rest.substr(2);
  } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
    hex = true;
    hexDigits = rest.substr(1);
  }

  if (hex) {
    if (hexDigits.empty() || !AllOf(hexDigits, IsHex)) return std::nullopt;
    const Wide pattern = Accumulate(hexDigits, 16);
    if (pattern > 0xFFFFFFFF) return std::nullopt;
    const Wide modulus = Wide{1} << 32;
    // Hex digits are a 32-bit pattern, negated modulo 2^32: "-$1" gives 0xFFFFFFFF, which the next
    // line turns into -1. The remainder brings "-$0" back from 2^32 to 0.
    Wide bits = negative ? (modulus - pattern) % modulus : pattern;
    if (bits >= (Wide{1} << 31)) bits -= modulus;
    return static_cast<std::int32_t>(bits);
  }

  if (rest.empty() || !AllOf(rest, IsDecimal)) return std::nullopt;
  const Wide magnitude = Accumulate(rest, 10);
  const Wide value = negative ? -magnitude : magnitude;
  // Checked after the sign is applied, since the range is lopsided: "-2147483648" is accepted,
  // "2147483648" is not.
  if (value < -Wide{2147483648} || value > Wide{2147483647}) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto actual = toolkit::ParseIntegerText(text);
  const auto expected = Model(text);
  // Comparing the optionals checks rejection as well as value: both must refuse the same texts.
  FUZZ_CHECK(actual == expected);
  return 0;
}
