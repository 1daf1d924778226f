#include "toolkit/core/LineStartIndex.h"

#include <algorithm>

namespace toolkit {
namespace {

// Line starts an index has room for beyond those of the text it was made for: the marker line
// and the user's typing.
constexpr LineNumber kStartsRoom = 1024;

constexpr BytePosition Join(std::uint32_t high, std::uint32_t low) {
  return (static_cast<BytePosition>(high) << 32) | low;
}

}  // namespace

LineStartIndex::LineStartIndex() : lows_{0} {}

std::ptrdiff_t LineStartIndex::HighEntryOf(LineNumber line) const noexcept {
  const auto it = std::upper_bound(highs_.begin(), highs_.end(), line,
                                   [](LineNumber l, const High& h) { return l < h.first; });
  return (it - highs_.begin()) - 1;
}

BytePosition LineStartIndex::Start(LineNumber line) const noexcept {
  const std::ptrdiff_t entry = HighEntryOf(line);
  const std::uint32_t high = entry < 0 ? 0 : highs_[static_cast<std::size_t>(entry)].high;
  return Join(high, lows_[static_cast<std::size_t>(line)]);
}

LineNumber LineStartIndex::LineAt(BytePosition position) const noexcept {
  const auto high = static_cast<std::uint32_t>(position >> 32);
  // The lines whose starts share the position's high part, [from, to); when none does, the
  // answer is the last line in front of where they would be.
  const auto it = std::upper_bound(highs_.begin(), highs_.end(), high,
                                   [](std::uint32_t h, const High& e) { return h < e.high; });
  const LineNumber to = it == highs_.end() ? Count() : it->first;
  if (it == highs_.begin()) {
    // Every entry is above the position's high part: only starts below 2^32 can hold it.
    if (high != 0) return to - 1;
  } else if ((it - 1)->high != high) {
    return to - 1;
  }
  const LineNumber from = it == highs_.begin() ? 0 : (it - 1)->first;
  const auto begin = lows_.begin() + from;
  const auto found =
      std::upper_bound(begin, lows_.begin() + to, static_cast<std::uint32_t>(position));
  return from + (found - begin) - 1;
}

void LineStartIndex::DropFrom(LineNumber count) {
  count = std::max<LineNumber>(count, 1);
  if (count >= Count()) return;
  lows_.resize(static_cast<std::size_t>(count));
  while (!highs_.empty() && highs_.back().first >= count) highs_.pop_back();
}

void LineStartIndex::Replace(LineNumber first, LineNumber last,
                             const std::vector<BytePosition>& fresh, std::int64_t delta) {
  // The high parts of the lines that move, as they were, by their old line numbers.
  std::vector<High> behind;
  const std::ptrdiff_t entry = HighEntryOf(last);
  behind.assign(highs_.begin() + std::max<std::ptrdiff_t>(entry, 0), highs_.end());
  while (!highs_.empty() && highs_.back().first >= first) highs_.pop_back();

  const auto freshCount = static_cast<LineNumber>(fresh.size());
  const LineNumber removed = last - first;
  const LineNumber moved = Count() - last;
  if (freshCount > removed) {
    Reserve(Count() + freshCount - removed);
    lows_.insert(lows_.begin() + last, static_cast<std::size_t>(freshCount - removed), 0);
  } else if (freshCount < removed) {
    lows_.erase(lows_.begin() + first + freshCount, lows_.begin() + last);
  }

  std::uint32_t current = LastHigh();
  const auto put = [&](LineNumber line, BytePosition start) {
    const auto high = static_cast<std::uint32_t>(start >> 32);
    if (high != current) {
      highs_.push_back({line, high});
      current = high;
    }
    lows_[static_cast<std::size_t>(line)] = static_cast<std::uint32_t>(start);
  };
  for (LineNumber i = 0; i < freshCount; ++i) put(first + i, fresh[static_cast<std::size_t>(i)]);
  std::size_t next = 0;
  std::uint32_t oldHigh = 0;
  const LineNumber to = first + freshCount;
  for (LineNumber j = 0; j < moved; ++j) {
    while (next < behind.size() && behind[next].first <= last + j) oldHigh = behind[next++].high;
    const BytePosition old = Join(oldHigh, lows_[static_cast<std::size_t>(to + j)]);
    put(to + j, static_cast<BytePosition>(static_cast<std::int64_t>(old) + delta));
  }
}

void LineStartIndex::Reset(LineNumber lines) {
  // The new memory first: when there is none, the index stays as it was.
  std::vector<std::uint32_t> fresh;
  fresh.reserve(static_cast<std::size_t>(std::max<LineNumber>(lines, 1) + kStartsRoom));
  fresh.push_back(0);
  lows_.swap(fresh);
  highs_.clear();
}

void LineStartIndex::Clear() {
  highs_.clear();
  lows_.clear();
  lows_.push_back(0);
}

void LineStartIndex::Reserve(LineNumber lines) {
  // A vector would double a big index, and copy it, for the one line the marker adds.
  if (lines > Capacity()) lows_.reserve(static_cast<std::size_t>(lines + lines / 16 + kStartsRoom));
}

BytePosition LineStartIndex::Longest(LineNumber first, LineNumber last,
                                     BytePosition end) const noexcept {
  first = std::max<LineNumber>(first, 0);
  last = std::min(last, Count());
  if (first >= last) return 0;
  BytePosition longest = 0;
  BytePosition start = Start(first);
  std::ptrdiff_t entry = HighEntryOf(first);
  for (LineNumber line = first + 1; line < last; ++line) {
    while (static_cast<std::size_t>(entry + 1) < highs_.size() &&
           highs_[static_cast<std::size_t>(entry + 1)].first <= line) {
      ++entry;
    }
    const std::uint32_t high = entry < 0 ? 0 : highs_[static_cast<std::size_t>(entry)].high;
    const BytePosition next = Join(high, lows_[static_cast<std::size_t>(line)]);
    longest = std::max(longest, next - start);
    start = next;
  }
  const BytePosition lastEnd = last < Count() ? Start(last) : end;
  return std::max(longest, lastEnd - start);
}

}  // namespace toolkit
