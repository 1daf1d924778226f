#pragma once

#include "toolkit/core/LineStartIndex.h"
#include "toolkit/core/TextPositions.h"

namespace toolkit {

// The longest line of a text in bytes, its break included: the view's horizontal extent. Kept
// up to date from the line starts as edits come, and measured over every line only when the
// line that was longest may have gone or shrunk. `end` is the size of the text, where the last
// line ends.
class LongestLine {
 public:
  BytePosition Length() const noexcept { return length_; }

  // Lines [first, last) are new or grew; no other line shrank.
  void Grew(const LineStartIndex& starts, LineNumber first, LineNumber last,
            BytePosition end) noexcept;
  // Lines from `first` on are new, in place of lines of which the longest was `goneLength`.
  void Replaced(const LineStartIndex& starts, LineNumber first, BytePosition goneLength,
                BytePosition end) noexcept;
  // Measures every line.
  void Recompute(const LineStartIndex& starts, BytePosition end) noexcept;

 private:
  BytePosition length_ = 0;
};

}  // namespace toolkit
