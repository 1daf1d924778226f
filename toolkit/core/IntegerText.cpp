/*
 * Parses in one pass from the left: spaces, sign, prefix, then digits to the very end, where one
 * stray character, even a trailing space, yields nullopt. Both bases gather their digits in 64
 * bits, apply the sign as a 32-bit negation and hand the pattern to AsSigned.
 */
#include "toolkit/core/IntegerText.h"

namespace toolkit {
namespace {

int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The two's-complement reading of a 32-bit pattern, without relying on a narrowing cast.
std::int32_t AsSigned(std::uint32_t pattern) noexcept {
  if (pattern <= 0x7FFFFFFFu) return static_cast<std::int32_t>(pattern);
  // Maps the upper half without leaving the signed range: 0xFFFFFFFF becomes 0x7FFFFFFF -
  // 0x7FFFFFFF - 1 = -1.
  return static_cast<std::int32_t>(pattern - 0x80000000u) - 0x7FFFFFFF - 1;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  std::size_t hexStart = pos;
  if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
    hexStart = pos + 1;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hexStart = pos + 2;
  }

  if (hexStart != pos) {
    if (hexStart == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = hexStart; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
      // Checked after each digit, so value stays below 2^36 and cannot wrap however long the text
      // is; leading zeros are harmless.
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    auto pattern = static_cast<std::uint32_t>(value);
    // Negation wraps in 32 bits: -$80000000 stays -2147483648.
    if (negative) pattern = 0u - pattern;
    return AsSigned(pattern);
  }

  // Empty text, spaces alone or a lone sign end here.
  if (pos == text.size()) return std::nullopt;
  // The magnitude may reach 2^31 only for a negative number.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  auto pattern = static_cast<std::uint32_t>(magnitude);
  // For -2147483648 the magnitude 0x80000000 negates to itself, which AsSigned reads as the
  // minimum.
  if (negative) pattern = 0u - pattern;
  return AsSigned(pattern);
}

}  // namespace toolkit
