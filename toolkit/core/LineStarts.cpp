#include "toolkit/core/LineStarts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolkit {
namespace {

// A line starts behind the break byte at `i` unless it is the CR of a CR LF pair.
inline void NoteBreakAt(std::string_view text, std::size_t i, std::size_t to, char next,
                        std::uint32_t base, std::vector<std::uint32_t>& starts) {
  if (text[i] == '\r') {
    const char after = i + 1 < to ? text[i + 1] : next;
    if (after == '\n') return;  // the LF ends this line
  }
  starts.push_back(base + static_cast<std::uint32_t>(i + 1));
}

}  // namespace

void AppendLineStarts(std::string_view text, std::size_t from, std::size_t to, char next,
                      std::uint32_t base, std::vector<std::uint32_t>& starts) {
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
      NoteBreakAt(text, i + static_cast<std::size_t>(__builtin_ctz(mask)), to, next, base, starts);
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    if (text[i] == '\r' || text[i] == '\n') NoteBreakAt(text, i, to, next, base, starts);
  }
}

}  // namespace toolkit
