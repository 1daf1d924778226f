#include "toolkit/core/LineStartIndex.h"

#include <utility>

#include "platform/MappedBytes.h"

namespace toolkit {
namespace {

// Line starts an index has room for beyond those of the text it was made for: the marker line
// and the user's typing.
constexpr LineNumber kStartsRoom = 1024;

// The longest line that ends within a block's offsets.
std::uint32_t LongestWithin(const std::uint32_t* lines, std::uint32_t count) noexcept {
  std::uint32_t longest = 0;
  for (std::uint32_t i = 1; i < count; ++i) longest = std::max(longest, lines[i] - lines[i - 1]);
  return longest;
}

}  // namespace

LineStartIndex::LineStartIndex(std::uint32_t blockLines)
    : blockLines_(std::bit_floor(std::max<std::uint32_t>(blockLines, 1))),
      blockShift_(std::countr_zero(blockLines_)) {
  AddSlab(1);
  std::uint32_t* lines = TakeSpare();
  lines[0] = 0;
  firsts_.push_back(0);
  bases_.push_back(0);
  blocks_.push_back({lines, 1, 0});
}

void LineStartIndex::AddSlab(std::size_t blocks) {
  // Everything that can fail comes first. The offsets are left as they are: pages nobody writes
  // take no memory.
  std::unique_ptr<std::uint32_t[]> slab(new std::uint32_t[blocks * blockLines_]);
  const std::size_t slots = slots_ + blocks;
  if (slabs_.size() == slabs_.capacity()) slabs_.reserve(2 * slabs_.size() + 1);
  // Blocks in use and spare never outgrow these, so that no edit has to find memory for them.
  firsts_.reserve(slots);
  bases_.reserve(slots);
  blocks_.reserve(slots);
  spare_.reserve(slots);
  // The first block taken is the first in memory.
  for (std::size_t i = blocks; i-- > 0;) spare_.push_back(slab.get() + i * blockLines_);
  slabs_.push_back({std::move(slab), blocks * blockLines_});
  slots_ = slots;
}

std::uint32_t* LineStartIndex::TakeSpare() noexcept {
  std::uint32_t* lines = spare_.back();
  spare_.pop_back();
  return lines;
}

void LineStartIndex::AppendBlock(BytePosition start) {
  // An index grown line by line, without Reserve, grows by a quarter.
  if (spare_.empty()) AddSlab(std::max<std::size_t>(4, slots_ / 4));
  std::uint32_t* lines = TakeSpare();
  lines[0] = 0;
  firsts_.push_back(count_);
  bases_.push_back(start);
  blocks_.push_back({lines, 1, 0});
  ++count_;
}

LineNumber LineStartIndex::LineAt(BytePosition position) const noexcept {
  const std::size_t block =
      static_cast<std::size_t>(std::upper_bound(bases_.begin(), bases_.end(), position) -
                               bases_.begin()) -
      1;
  const BytePosition offset = position - bases_[block];
  // Beyond the block's last offset: a line longer than 4 GiB holds the position.
  if (offset > UINT32_MAX) return EndOf(block) - 1;
  const Block& b = blocks_[block];
  const std::uint32_t* found =
      std::upper_bound(b.lines, b.lines + b.count, static_cast<std::uint32_t>(offset));
  return firsts_[block] + (found - b.lines) - 1;
}

void LineStartIndex::DropFrom(LineNumber count) {
  count = std::max<LineNumber>(count, 1);
  if (count >= count_) return;
  const std::size_t last = BlockOf(count - 1);
  for (std::size_t b = last + 1; b < blocks_.size(); ++b) spare_.push_back(blocks_[b].lines);
  firsts_.resize(last + 1);
  bases_.resize(last + 1);
  blocks_.resize(last + 1);
  Block& block = blocks_[last];
  block.count = static_cast<std::uint32_t>(count - firsts_[last]);
  block.longest = LongestWithin(block.lines, block.count);
  count_ = count;
}

bool LineStartIndex::ShiftInBlock(std::size_t block, LineNumber line, std::int64_t delta) noexcept {
  Block& b = blocks_[block];
  const auto from = static_cast<std::uint32_t>(line - firsts_[block]);
  if (from == b.count) return true;
  const std::uint32_t lastOffset = b.lines[b.count - 1];
  if (delta > 0 && lastOffset + static_cast<std::uint64_t>(delta) > UINT32_MAX) return false;
  if (delta < 0 && static_cast<std::uint64_t>(-delta) > b.lines[from] - b.lines[from - 1]) {
    return false;
  }
  // Modulo 2^32, adding the low part of a negative delta subtracts it.
  const auto step = static_cast<std::uint32_t>(delta);
  for (std::uint32_t i = from; i < b.count; ++i) b.lines[i] += step;
  // Only the line in front of `line` changed length.
  b.longest = delta >= 0 ? std::max(b.longest, b.lines[from] - b.lines[from - 1])
                         : LongestWithin(b.lines, b.count);
  return true;
}

void LineStartIndex::ShiftBlocksFrom(std::size_t block, LineNumber lines,
                                     std::int64_t delta) noexcept {
  if (lines != 0) {
    for (std::size_t b = block; b < firsts_.size(); ++b) firsts_[b] += lines;
  }
  const auto step = static_cast<BytePosition>(delta);
  for (std::size_t b = block; b < bases_.size(); ++b) bases_[b] += step;
}

void LineStartIndex::Replace(LineNumber first, LineNumber last,
                             const std::vector<BytePosition>& fresh, std::int64_t delta) {
  const auto freshCount = static_cast<LineNumber>(fresh.size());
  const LineNumber lines = freshCount - (last - first);
  // The blocks written again: from the one with the line in front of the edit to the one with
  // the last line replaced (or that line in front).
  std::size_t a = BlockOf(first - 1);
  std::size_t z = BlockOf(std::max(last, first) - 1);
  if (freshCount == 0 && first == last && ShiftInBlock(z, last, delta)) {
    ShiftBlocksFrom(z + 1, 0, delta);
    return;
  }
  LineNumber total = EndOf(z) - firsts_[a] + lines;
  // A block that would stay small takes in a neighbour.
  if (total < blockLines_ / 4) {
    if (z + 1 < blocks_.size()) {
      total += blocks_[++z].count;
    } else if (a > 0) {
      total += blocks_[--a].count;
    }
  }
  const LineNumber from = firsts_[a];
  const LineNumber to = EndOf(z);

  // The starts kept, in front of the edit and (moved) behind it; the fresh ones go between.
  kept_.clear();
  kept_.reserve(4 * static_cast<std::size_t>(blockLines_));
  const auto keep = [&](LineNumber begin, LineNumber end, std::int64_t by) {
    for (LineNumber line = begin; line < end;) {
      const std::size_t b = BlockOf(line);
      const LineNumber stop = std::min(end, EndOf(b));
      const BytePosition base = bases_[b] + static_cast<BytePosition>(by);
      for (; line < stop; ++line) kept_.push_back(base + blocks_[b].lines[line - firsts_[b]]);
    }
  };
  keep(from, first, 0);
  keep(last, to, delta);
  const LineNumber front = first - from;
  const auto at = [&](LineNumber i) {
    if (i < front) return kept_[static_cast<std::size_t>(i)];
    if (i < front + freshCount) return fresh[static_cast<std::size_t>(i - front)];
    return kept_[static_cast<std::size_t>(i - freshCount)];
  };
  // The lines shared evenly among as few blocks as hold them, a block closed early where an
  // offset would not fit in 32 bits.
  const auto layout = [&](auto&& block) {
    for (LineNumber i = 0; i < total;) {
      const LineNumber blocks = (total - i + blockLines_ - 1) / blockLines_;
      const LineNumber limit = (total - i + blocks - 1) / blocks;
      const BytePosition base = at(i);
      LineNumber j = i + 1;
      while (j - i < limit && at(j) - base <= UINT32_MAX) ++j;
      block(i, j, base);
      i = j;
    }
  };
  std::size_t out = 0;
  layout([&](LineNumber, LineNumber, BytePosition) { ++out; });
  const std::size_t window = z - a + 1;
  if (out > window + spare_.size()) AddSlab(out - window - spare_.size());

  // Nothing fails from here on.
  for (std::size_t b = a; b <= z; ++b) spare_.push_back(blocks_[b].lines);
  const auto resize = [&](auto& v) {
    const auto gone = v.begin() + static_cast<std::ptrdiff_t>(a + window);
    if (out > window) {
      v.insert(gone, out - window, typename std::decay_t<decltype(v)>::value_type{});
    } else {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(a + out), gone);
    }
  };
  resize(firsts_);
  resize(bases_);
  resize(blocks_);
  std::size_t b = a;
  layout([&](LineNumber i, LineNumber j, BytePosition base) {
    std::uint32_t* offsets = TakeSpare();
    for (LineNumber k = i; k < j; ++k) offsets[k - i] = static_cast<std::uint32_t>(at(k) - base);
    const auto count = static_cast<std::uint32_t>(j - i);
    firsts_[b] = from + i;
    bases_[b] = base;
    blocks_[b] = {offsets, count, LongestWithin(offsets, count)};
    ++b;
  });
  ShiftBlocksFrom(a + out, lines, delta);
  count_ += lines;
}

void LineStartIndex::Reset(LineNumber lines) {
  // The new memory first: when there is none, the index stays as it was.
  LineStartIndex fresh(blockLines_);
  const LineNumber room = std::max<LineNumber>(lines, 1) + kStartsRoom;
  // One block more, for an edit that splits one.
  fresh.AddSlab(static_cast<std::size_t>((room + blockLines_ - 1) / blockLines_) + 1);
  *this = std::move(fresh);
}

void LineStartIndex::Clear() {
  for (std::size_t b = 1; b < blocks_.size(); ++b) spare_.push_back(blocks_[b].lines);
  firsts_.resize(1);
  bases_.resize(1);
  blocks_.resize(1);
  blocks_[0].count = 1;
  blocks_[0].longest = 0;
  count_ = 1;
}

void LineStartIndex::ReleaseMemory() noexcept {
  Clear();
  // Block 0's first offset is 0, as released pages read.
  for (const Slab& slab : slabs_) {
    platform::ReleasePages(slab.offsets.get(), slab.count * sizeof(std::uint32_t));
  }
}

void LineStartIndex::Reserve(LineNumber lines) {
  const LineNumber room =
      static_cast<LineNumber>(blockLines_ - blocks_.back().count) +
      static_cast<LineNumber>(spare_.size()) * static_cast<LineNumber>(blockLines_);
  // Beside the lines added, an edit may split the block it is in.
  const LineNumber wanted = std::max<LineNumber>(lines - count_, 0) + blockLines_;
  if (wanted <= room) return;
  // A little more, so that a line added now and then does not add a slab each time.
  const LineNumber more = wanted - room + count_ / 16 + kStartsRoom;
  AddSlab(static_cast<std::size_t>((more + blockLines_ - 1) / blockLines_));
}

BytePosition LineStartIndex::Longest(LineNumber first, LineNumber last,
                                     BytePosition end) const noexcept {
  first = std::max<LineNumber>(first, 0);
  last = std::min(last, count_);
  if (first >= last) return 0;
  BytePosition longest = 0;
  for (std::size_t b = BlockOf(first); b < blocks_.size() && firsts_[b] < last; ++b) {
    const Block& block = blocks_[b];
    // The block's lines [from, to) are in the range.
    const auto from = static_cast<std::uint32_t>(std::max(first, firsts_[b]) - firsts_[b]);
    const auto to = static_cast<std::uint32_t>(std::min(last, EndOf(b)) - firsts_[b]);
    if (from == 0 && to == block.count) {
      longest = std::max<BytePosition>(longest, block.longest);
    } else {
      for (std::uint32_t i = from; i + 1 < block.count && i < to; ++i) {
        longest = std::max<BytePosition>(longest, block.lines[i + 1] - block.lines[i]);
      }
    }
    if (to == block.count) {
      // The block's last line ends where the next block begins.
      const BytePosition next = b + 1 < blocks_.size() ? bases_[b + 1] : end;
      longest = std::max(longest, next - (bases_[b] + block.lines[block.count - 1]));
    }
  }
  return longest;
}

}  // namespace toolkit
