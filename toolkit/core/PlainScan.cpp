/*
 * Turns a pattern into value and mask bytes once, then searches blocks of bytes for it. With SSE2,
 * Find filters 32 start positions at a time by the pattern's first and last bytes and has
 * MatchesAt confirm the candidates; the positions left over, or all of them without SSE2, are
 * tried singly. Character boundaries in the data are not looked at, so under Shift-JIS a hit may
 * start on a second byte and the caller has to check.
 */
#include "toolkit/core/PlainScan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolkit {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

PlainScan::PlainScan(std::string_view pattern, bool foldAscii, bool shiftJis)
    : value_(pattern), mask_(pattern.size(), '\0') {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    // Both bytes of the pair keep a zero mask and so match exactly: in 0x83 0x41 the second byte
    // looks like 'A' but must not match 0x61.
    if (shiftJis && IsShiftJisLead(c)) {
      ++i;
      continue;
    }
    // Setting bit 0x20 maps 'A' (0x41) and 'a' (0x61) both to 0x61. Only letters get the mask, or
    // '@' (0x40) would match 0x60 as well.
    if (foldAscii && IsAsciiLetter(c)) {
      mask_[i] = 0x20;
      value_[i] = static_cast<char>(c | 0x20);
      folded_ = true;
    }
  }
}

bool PlainScan::MatchesAt(const char* at) const noexcept {
  if (!folded_) return std::memcmp(at, value_.data(), value_.size()) == 0;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    if ((at[i] | mask_[i]) != value_[i]) return false;
  }
  return true;
}

std::size_t PlainScan::Find(std::string_view data, std::size_t from,
                            std::size_t to) const noexcept {
  const std::size_t n = value_.size();
  // Keeps the unsigned subtraction below from wrapping, and front() and back() from being called
  // on an empty pattern.
  if (n == 0 || data.size() < n) return npos;
  // Positions where the whole pattern still fits.
  if (to > data.size() - n + 1) to = data.size() - n + 1;
  const char* bytes = data.data();
  std::size_t pos = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(value_.front());
  const __m128i firstMask = _mm_set1_epi8(mask_.front());
  const __m128i last = _mm_set1_epi8(value_.back());
  const __m128i lastMask = _mm_set1_epi8(mask_.back());
  // Bit i of the result is set when the first and last pattern bytes both agree for a match
  // starting at `at` + i.
  const auto block = [&](std::size_t at) {
    const auto* a = reinterpret_cast<const __m128i*>(bytes + at);
    const auto* b = reinterpret_cast<const __m128i*>(bytes + at + n - 1);
    const __m128i x = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a), firstMask), first);
    const __m128i y = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b), lastMask), last);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(x, y)));
  };
  // Both loads of a block of 32 positions stay inside the data.
  while (pos < to && to - pos >= 32) {
    std::uint32_t hits = block(pos) | (block(pos + 16) << 16);
    while (hits != 0) {
      const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(hits));
      if (MatchesAt(bytes + at)) return at;
      // Clears the lowest set bit, so candidates are tried in rising order and the first confirmed
      // is the leftmost.
      hits &= hits - 1;
    }
    pos += 32;
  }
#endif
  for (; pos < to; ++pos) {
    if (MatchesAt(bytes + pos)) return pos;
  }
  return npos;
}

}  // namespace toolkit
