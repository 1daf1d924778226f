#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/core/TextPositions.h"

namespace toolkit {

// Where every line of a text starts, at about 4 bytes a line: the low 32 bits of each start,
// and a short list of the lines at which the high 32 bits change (a text of n GiB has at most
// n/4 of them; a line longer than 4 GiB makes one jump of more than one). Line 0 starts at 0
// and is always there.
class LineStartIndex {
 public:
  LineStartIndex();

  LineNumber Count() const noexcept { return static_cast<LineNumber>(lows_.size()); }
  BytePosition Start(LineNumber line) const noexcept;
  // The line that holds the position: the last one whose start is at or before it.
  LineNumber LineAt(BytePosition position) const noexcept;

  // A line starts at `start`, behind the last one.
  void Append(BytePosition start) {
    const auto high = static_cast<std::uint32_t>(start >> 32);
    if (high != LastHigh()) highs_.push_back({Count(), high});
    lows_.push_back(static_cast<std::uint32_t>(start));
  }
  // Keeps lines [0, count); line 0 always stays.
  void DropFrom(LineNumber count);
  // Lines [first, last) give way to lines starting at `fresh`, and those from `last` on move by
  // `delta`, in one pass over them. `first` is at least 1.
  void Replace(LineNumber first, LineNumber last, const std::vector<BytePosition>& fresh,
               std::int64_t delta);
  // Only line 0, in new memory with room for `lines` in all.
  void Reset(LineNumber lines);
  // Only line 0, in the memory the index has.
  void Clear();
  // Room for `lines` in all, a little more when it grows, so that a line added now and then
  // does not double the index.
  void Reserve(LineNumber lines);
  LineNumber Capacity() const noexcept { return static_cast<LineNumber>(lows_.capacity()); }

  // The longest of lines [first, last) in bytes, breaks included; the last line ends at `end`.
  BytePosition Longest(LineNumber first, LineNumber last, BytePosition end) const noexcept;

 private:
  struct High {
    LineNumber first;  // the first line whose start has this high part
    std::uint32_t high;
  };
  std::uint32_t LastHigh() const noexcept { return highs_.empty() ? 0 : highs_.back().high; }
  // The entry in force for the line (its index in highs_), or -1 before the first.
  std::ptrdiff_t HighEntryOf(LineNumber line) const noexcept;

  std::vector<std::uint32_t> lows_;
  std::vector<High> highs_;
};

}  // namespace toolkit
