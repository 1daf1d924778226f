#include "toolkit/core/LineStarts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <type_traits>

#include "platform/CodePage.h"

namespace toolkit {
namespace {

// A line starts behind the break byte at `i` unless it is the CR of a CR LF pair, or, under
// Shift-JIS, the second byte of a character.
template <typename Starts>
inline void NoteBreakAt(std::string_view text, std::size_t i, std::size_t to, char next,
                        bool shiftJis, std::size_t base, Starts& starts) {
  if (text[i] == '\r') {
    const char after = i + 1 < to ? text[i + 1] : next;
    if (after == '\n') return;  // the LF ends this line
  }
  if (shiftJis && platform::IsTrailByteAt(text, i)) return;
  if constexpr (std::is_same_v<Starts, LineStartIndex>) {
    starts.Append(base + i + 1);
  } else {
    starts.push_back(base + i + 1);
  }
}

bool ShiftJisActive() { return platform::ActiveCodePage() == platform::kCodePageShiftJis; }

template <typename Starts>
void AppendStarts(std::string_view text, std::size_t from, std::size_t to, char next,
                  std::size_t base, Starts& starts) {
  const bool shiftJis = ShiftJisActive();
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time; most blocks of a log hold no break at all.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= to; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    while (mask != 0) {
      NoteBreakAt(text, i + static_cast<std::size_t>(__builtin_ctz(mask)), to, next, shiftJis, base,
                  starts);
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    if (text[i] == '\r' || text[i] == '\n') NoteBreakAt(text, i, to, next, shiftJis, base, starts);
  }
}

}  // namespace

void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      LineStartIndex& starts, BytePosition base) {
  AppendStarts(text, from, to, next, base, starts);
}

void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      std::vector<BytePosition>& starts, BytePosition base) {
  AppendStarts(text, from, to, next, base, starts);
}

std::size_t CountLineStarts(std::string_view text) noexcept {
  // Every LF starts a line, and every CR that no LF follows.
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
#if defined(__SSE2__)
  // Each byte that starts a line behind it adds one to a byte counter of its lane, for at most
  // 255 blocks, then the counters are summed: the x86-64 baseline has no popcount instruction.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (i + 17 <= size) {
    const std::size_t blocks = std::min<std::size_t>(255, (size - 1 - i) / 16);
    __m128i counters = _mm_setzero_si128();
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      // The same bytes one further on: the byte behind each.
      const __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
      const __m128i lfs = _mm_cmpeq_epi8(block, lf);
      const __m128i loneCrs =
          _mm_andnot_si128(_mm_cmpeq_epi8(behind, lf), _mm_cmpeq_epi8(block, cr));
      counters = _mm_sub_epi8(counters, _mm_or_si128(lfs, loneCrs));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'))) ++count;
  }
  return count;
}

}  // namespace toolkit
