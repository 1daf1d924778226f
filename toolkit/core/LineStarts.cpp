#include "toolkit/core/LineStarts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <type_traits>

#include "platform/CodePage.h"

namespace toolkit {
namespace {

// A line starts behind the break byte at `i` unless it is the CR of a CR LF pair, or, under
// Shift-JIS, the second byte of a character.
template <typename Starts>
inline void NoteBreakAt(std::string_view text, std::size_t i, std::size_t to, char next,
                        bool shiftJis, Starts& starts) {
  if (text[i] == '\r') {
    const char after = i + 1 < to ? text[i + 1] : next;
    if (after == '\n') return;  // the LF ends this line
  }
  if (shiftJis && platform::IsTrailByteAt(text, i)) return;
  if constexpr (std::is_same_v<Starts, LineStartIndex>) {
    starts.Append(i + 1);
  } else {
    starts.push_back(i + 1);
  }
}

bool ShiftJisActive() { return platform::ActiveCodePage() == platform::kCodePageShiftJis; }

template <typename Starts>
void AppendStarts(std::string_view text, std::size_t from, std::size_t to, char next,
                  Starts& starts) {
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
      NoteBreakAt(text, i + static_cast<std::size_t>(__builtin_ctz(mask)), to, next, shiftJis,
                  starts);
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    if (text[i] == '\r' || text[i] == '\n') NoteBreakAt(text, i, to, next, shiftJis, starts);
  }
}

}  // namespace

void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      LineStartIndex& starts) {
  AppendStarts(text, from, to, next, starts);
}

void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      std::vector<BytePosition>& starts) {
  AppendStarts(text, from, to, next, starts);
}

std::size_t CountLineStarts(std::string_view text) noexcept {
  // Every LF starts a line, and every CR that no LF follows.
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 17 <= size; i += 16) {
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + i);
    const __m128i block = _mm_loadu_si128(at);
    // The same bytes one further on: the byte behind each.
    const __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    const auto loneCrs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(behind, lf), _mm_cmpeq_epi8(block, cr))));
    count += static_cast<std::size_t>(__builtin_popcount(lfs) + __builtin_popcount(loneCrs));
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'))) ++count;
  }
  return count;
}

}  // namespace toolkit
