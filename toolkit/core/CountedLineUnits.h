#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/core/LineUnits.h"
#include "toolkit/core/TextPositions.h"

namespace toolkit {

// The units of a text's lines, counted from the first line on only as far as they are asked
// for, so that a screen reader reading near the top of a big log does not pay for the lines
// below it, and a whole reload costs no count until something asks.
class CountedLineUnits {
 public:
  // Appends the widths of lines [first, end) of the text as it is now.
  using Counter =
      std::function<void(LineNumber first, LineNumber end, std::vector<std::uint32_t>& widths)>;
  // `count` counts lines, `lines` gives the text's line count now.
  CountedLineUnits(Counter count, std::function<LineNumber()> lines);

  // The lines counted so far, a prefix of the text.
  LineNumber Counted() const noexcept { return units_.Lines(); }

  // The units of the lines before `line` (at most the text's line count).
  std::int64_t Before(LineNumber line);
  std::uint32_t Width(LineNumber line);
  // The line holding the offset; the last line for offsets at or beyond the total.
  LineNumber LineAt(std::int64_t offset);
  std::int64_t Total();

  // Lines [first, oldEnd) of the text before a change are lines [first, newEnd) now; those in
  // front of `first` and behind the ends are as they were. A few changed lines are counted now;
  // many, or a change reaching past the lines counted, drop the count from `first` on.
  void Changed(LineNumber first, LineNumber oldEnd, LineNumber newEnd);

  // The most lines a change counts at once; more are left for when they are asked for.
  static constexpr LineNumber kCountedAtChange = 4096;

 private:
  // Counts on to at least `lines` lines (or the text's end), a step of kStep at least.
  void CountTo(LineNumber lines);

  static constexpr LineNumber kStep = 16 * 1024;
  Counter count_;
  std::function<LineNumber()> lines_;
  LineUnits units_;
  std::vector<std::uint32_t> widths_;  // reused between counts
};

}  // namespace toolkit
