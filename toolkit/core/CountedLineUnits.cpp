/*
 * Keeps line widths for a prefix of the text and lengthens that prefix on demand. Queries extend
 * it through CountTo where it is too short, which has the callback measure further lines and
 * appends them to units_, then answer from units_. After an edit, Changed has to run before the
 * next query, or stale widths would be used.
 */
#include "toolkit/core/CountedLineUnits.h"

#include <algorithm>
#include <utility>

namespace toolkit {

CountedLineUnits::CountedLineUnits(Counter count, std::function<LineNumber()> lines)
    : count_(std::move(count)), lines_(std::move(lines)) {}

void CountedLineUnits::CountTo(LineNumber lines) {
  const LineNumber all = lines_();
  const LineNumber counted = units_.Lines();
  if (counted >= std::min(lines, all)) return;
  // Counts a whole step at least, so reading on line by line seldom calls back: with nothing
  // counted, a request for 10 lines counts 16384, or all of a shorter text.
  const LineNumber end = std::min(all, std::max(lines, counted + kStep));
  widths_.clear();
  count_(counted, end, widths_);
  units_.Replace(counted, 0, widths_.data(), static_cast<LineNumber>(widths_.size()));
}

std::int64_t CountedLineUnits::Before(LineNumber line) {
  CountTo(line);
  return units_.Before(std::min(line, units_.Lines()));
}

std::uint32_t CountedLineUnits::Width(LineNumber line) {
  CountTo(line + 1);
  return units_.Width(line);
}

LineNumber CountedLineUnits::LineAt(std::int64_t offset) {
  // Count on until a counted line holds the offset, or the text ends.
  while (units_.Lines() < lines_() && units_.Total() <= offset) CountTo(units_.Lines() + kStep);
  return units_.LineAt(offset);
}

std::int64_t CountedLineUnits::Total() {
  CountTo(lines_());
  return units_.Total();
}

void CountedLineUnits::Changed(LineNumber first, LineNumber oldEnd, LineNumber newEnd) {
  const LineNumber counted = units_.Lines();
  if (first >= counted) return;
  // Only a change wholly inside the counted prefix can be patched, as lines beyond it have no
  // widths to replace.
  if (oldEnd <= counted && newEnd - first <= kCountedAtChange) {
    widths_.clear();
    count_(first, newEnd, widths_);
    units_.Replace(first, oldEnd - first, widths_.data(), static_cast<LineNumber>(widths_.size()));
  } else {
    units_.Replace(first, counted - first, nullptr, 0);
  }
  // Counted afresh should the kept lines ever miss a change.
  if (units_.Lines() > lines_()) units_.Replace(0, units_.Lines(), nullptr, 0);
}

}  // namespace toolkit
