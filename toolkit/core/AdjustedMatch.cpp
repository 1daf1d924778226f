#include "toolkit/core/AdjustedMatch.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/CodePage.h"

namespace toolkit {
namespace {

// Where the comparison has got to: `raw` in the file's bytes, `held` in the text shown.
struct Cursor {
  std::size_t raw = 0;
  std::size_t held = 0;
};

#if defined(__x86_64__)

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

// 32 bytes at a time, as long as each block holds no NUL and its line ends are either one LF
// that the text shown has as CR LF, or CR LF pairs that it has as they are (a pair across the
// block's end taken whole). A line end that may be a second byte (behind a byte of 0x80 or more
// under Shift-JIS) ends the run too. The common block, with no line end and equal, is decided
// first at the cost of two compares; deciding the others takes no branch on where their line end
// is, so a log of ordinary lines costs one jump a block, not a mispredicted one a line.
__attribute__((target("avx2"))) void MatchBlocks(std::string_view text, std::string_view shown,
                                                 bool shiftJis, Cursor& at) {
  const char* const raw = text.data();
  const char* const held = shown.data();
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i lfToCr = _mm256_set1_epi8('\n' ^ '\r');
  // NUL, LF and CR, each at the place of its low four bits, and 0xFF (no byte below 0x80)
  // elsewhere: a byte is one of them where the shuffle gives it back (it gives 0 for bytes of
  // 0x80 or more).
  const __m256i special =
      _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,  //
                       0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  constexpr std::uint32_t kAll = 0xFFFFFFFFu;
  while (at.raw + 33 <= text.size() && at.held + 33 <= shown.size()) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + at.raw));
    const __m256i same = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(held + at.held));
    const auto equal =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, same)));
    const auto specials = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(special, block), block)));
    if (equal == kAll && specials == 0) {
      at.raw += 32;
      at.held += 32;
      continue;
    }
    const __m256i lfBytes = _mm256_cmpeq_epi8(block, lf);
    const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(lfBytes));
    const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
    const bool nuls = (specials & ~(lfs | crs)) != 0;
    std::uint32_t afterHigh = 0;
    if (shiftJis) {
      const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(block));
      const bool highBefore = at.raw > 0 && static_cast<unsigned char>(raw[at.raw - 1]) >= 0x80;
      afterHigh = (high << 1) | (highBefore ? 1u : 0u);
    }
    if (nuls || ((lfs | crs) & afterHigh) != 0) return;
    // Only CR LF pairs, and the block as it is in the text shown; a CR at its end takes the LF
    // behind it along.
    if (equal == kAll && (crs << 1) == lfs) {
      const bool across = (crs >> 31) != 0;
      if (!across) {
        at.raw += 32;
        at.held += 32;
        continue;
      }
      if (raw[at.raw + 32] != '\n' || held[at.held + 32] != '\n') return;
      at.raw += 33;
      at.held += 33;
      continue;
    }
    // No CR and one LF at `k`: the bytes in front of it in place, its CR in place, and from it
    // on one byte further on in the text shown.
    if (crs != 0 || (lfs & (lfs - 1)) != 0) return;
    const __m256i behind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(held + at.held + 1));
    const auto inPlace = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_xor_si256(block, _mm256_and_si256(lfBytes, lfToCr)), same)));
    const auto shifted =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, behind)));
    const auto k =
        static_cast<unsigned>(__builtin_ctzll(static_cast<std::uint64_t>(lfs) | (1ull << 32)));
    const auto front = static_cast<std::uint32_t>((1ull << k) - 1);
    const auto through = static_cast<std::uint32_t>((2ull << k) - 1);
    if (((inPlace | ~through) & (shifted | front)) != kAll) return;
    at.raw += 32;
    at.held += 32 + (lfs != 0 ? 1 : 0);
  }
}

#endif

// A run of bytes that need no adjusting and are equal, 16 at a time (SSE2 is part of every
// x86-64); stops at the first CR, LF or NUL of the text or the first byte that differs.
void MatchEqualRun(std::string_view text, std::string_view shown, Cursor& at) {
#if defined(__SSE2__)
  const char* const raw = text.data();
  const char* const held = shown.data();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  while (at.raw + 16 <= text.size() && at.held + 16 <= shown.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at.raw));
    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(held + at.held));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                     _mm_cmpeq_epi8(block, nul));
    const auto equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(special, _mm_cmpeq_epi8(block, other))));
    if (equal != 0xFFFFu) {
      const auto run = static_cast<std::size_t>(__builtin_ctz(~equal));
      at.raw += run;
      at.held += run;
      return;
    }
    at.raw += 16;
    at.held += 16;
  }
#else
  (void)text;
  (void)shown;
  (void)at;
#endif
}

// Where the two agree up to the last line end in front of `at`, the place they differ: the
// bytes between that line end and `at` are alike in both and hold no line end, so the place in
// `shown` follows from the one in `text`.
AdjustedMatch AgreedStart(std::string_view text, std::string_view shown, bool shiftJis, Cursor at) {
  const std::string_view front = text.substr(0, at.raw);
  const std::size_t lf = front.rfind('\n');
  if (lf == std::string_view::npos || front.find('\r', lf + 1) != std::string_view::npos) return {};
  // Under Shift-JIS an LF behind a lead byte is its second byte, no line end.
  if (shiftJis && platform::IsTrailByteAt(text, lf)) return {};
  const std::size_t tail = at.raw - (lf + 1);
  if (tail > at.held || at.held - tail < 2) return {};
  const std::size_t held = at.held - tail;
  if (shown[held - 2] != '\r' || shown[held - 1] != '\n') return {};
  return {false, lf + 1, held};
}

}  // namespace

AdjustedMatch MatchAdjustedLineBreaks(std::string_view text, std::string_view shown) {
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
#if defined(__x86_64__)
  const bool wide = HasAvx2();
#endif
  Cursor at;
  for (;;) {
#if defined(__x86_64__)
    if (wide) MatchBlocks(text, shown, shiftJis, at);
#endif
    MatchEqualRun(text, shown, at);
    // One byte or one line end, as the line-break pass reads them.
    if (at.raw == text.size() || text[at.raw] == '\0') return {true, at.raw, at.held};
    const char c = text[at.raw];
    const bool lineEnd =
        (c == '\r' || c == '\n') && !(shiftJis && platform::IsTrailByteAt(text, at.raw));
    if (lineEnd) {
      if (shown.size() - at.held < 2 || shown[at.held] != '\r' || shown[at.held + 1] != '\n') {
        return AgreedStart(text, shown, shiftJis, at);
      }
      // An LF behind a CR is never a second byte: a CR is no lead byte.
      const bool pair = c == '\r' && at.raw + 1 < text.size() && text[at.raw + 1] == '\n';
      at.raw += pair ? 2 : 1;
      at.held += 2;
    } else {
      if (at.held == shown.size() || shown[at.held] != c) {
        return AgreedStart(text, shown, shiftJis, at);
      }
      ++at.raw;
      ++at.held;
    }
  }
}

}  // namespace toolkit
