#include "toolkit/core/LongestLine.h"

#include <algorithm>

namespace toolkit {

void LongestLine::Grew(const LineStartIndex& starts, LineNumber first, LineNumber last,
                       BytePosition end) noexcept {
  length_ = std::max(length_, starts.Longest(first, last, end));
}

void LongestLine::Replaced(const LineStartIndex& starts, LineNumber first, BytePosition goneLength,
                           BytePosition end) noexcept {
  if (goneLength >= length_) {
    Recompute(starts, end);
  } else {
    Grew(starts, first, starts.Count(), end);
  }
}

void LongestLine::Recompute(const LineStartIndex& starts, BytePosition end) noexcept {
  // Measured between starts: the break bytes count too, which is close enough for an extent.
  length_ = starts.Longest(0, starts.Count(), end);
}

}  // namespace toolkit
