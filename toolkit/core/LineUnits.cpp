/*
 * Keeps one 32-bit width per line in a list of blocks, and answers both how many units lie before
 * a line and which line holds a unit offset. Two binary indexed trees over the blocks, one of line
 * counts and one of unit sums, lead a query to its block in logarithmic steps; a scan inside that
 * block does the rest. An edit changes the blocks first and the trees after, so the trees describe
 * the old layout until Replace ends. Edits that keep the block list add differences to the trees,
 * while others recompute them from the first block touched.
 */
#include "toolkit/core/LineUnits.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace toolkit {
namespace {

// Lines a block gets when it is made; it is split at twice that, and joined with the next
// one when it falls under a quarter.
constexpr int kBlockLines = 256;

// The 64-bit start value makes accumulate add in 64 bits: two widths of 3,000,000,000 give
// 6,000,000,000 instead of wrapping.
std::int64_t SumOf(const std::uint32_t* from, const std::uint32_t* to) {
  return std::accumulate(from, to, std::int64_t{0});
}

// The lowest set bit of j, 4 for 12. Tree node j, counted from 1 and stored at j - 1, sums the
// LowBit(j) blocks that end with block j - 1, so node 6 covers blocks 4 and 5.
int LowBit(int j) { return j & -j; }

}  // namespace

// 600 widths become blocks of 256, 256 and 88. An empty list leaves no blocks, and the rebuild
// then sets the line count to 0.
void LineUnits::Assign(const std::vector<std::uint32_t>& widths) {
  blocks_.clear();
  for (std::size_t from = 0; from < widths.size(); from += kBlockLines) {
    const std::size_t to = std::min(widths.size(), from + kBlockLines);
    Block block;
    block.widths.assign(widths.begin() + static_cast<std::ptrdiff_t>(from),
                        widths.begin() + static_cast<std::ptrdiff_t>(to));
    block.units = SumOf(block.widths.data(), block.widths.data() + block.widths.size());
    blocks_.push_back(std::move(block));
  }
  RebuildFrom(0);
}

// Sums the first `count` blocks by stepping down through the nodes: for 6 it adds node 6 (blocks 4
// and 5) and node 4 (blocks 0 to 3).
std::int64_t LineUnits::Prefix(const std::vector<std::int64_t>& tree, int count) {
  std::int64_t sum = 0;
  for (int j = count; j > 0; j -= LowBit(j)) sum += tree[static_cast<std::size_t>(j - 1)];
  return sum;
}

// Visits each node that covers the block: in a tree of 8, block 4 changes nodes 5, 6 and 8.
void LineUnits::Add(std::vector<std::int64_t>& tree, int block, std::int64_t delta) {
  const int n = static_cast<int>(tree.size());
  for (int j = block + 1; j <= n; j += LowBit(j)) tree[static_cast<std::size_t>(j - 1)] += delta;
}

void LineUnits::RebuildFrom(int block) {
  const int n = static_cast<int>(blocks_.size());
  // After the last block was erased, `block` may equal n: no node is recomputed then, and the line
  // total comes from the nodes kept.
  block = std::clamp(block, 0, n);
  lineTree_.resize(static_cast<std::size_t>(n));
  units_.resize(static_cast<std::size_t>(n));
  // Sums of the blocks before each block from `block` on; nodes in front of it cover blocks in
  // front of it only and stay as they are.
  const auto count = static_cast<std::size_t>(n - block + 1);
  std::vector<std::int64_t> linesBefore(count);
  std::vector<std::int64_t> unitsBefore(count);
  linesBefore[0] = Prefix(lineTree_, block);
  unitsBefore[0] = Prefix(units_, block);
  for (int i = block; i < n; ++i) {
    const Block& b = blocks_[static_cast<std::size_t>(i)];
    const auto k = static_cast<std::size_t>(i - block);
    linesBefore[k + 1] = linesBefore[k] + static_cast<std::int64_t>(b.widths.size());
    unitsBefore[k + 1] = unitsBefore[k] + b.units;
  }
  const auto before = [&](const std::vector<std::int64_t>& tree,
                          const std::vector<std::int64_t>& running, int m) {
    // Block 5 of 6 shows the second case: node 6 starts behind block 3, in front of the running
    // sums, so the kept node 4 supplies that part.
    return m >= block ? running[static_cast<std::size_t>(m - block)] : Prefix(tree, m);
  };
  for (int j = block + 1; j <= n; ++j) {
    const int low = j - LowBit(j);
    const auto k = static_cast<std::size_t>(j - block);
    lineTree_[static_cast<std::size_t>(j - 1)] =
        linesBefore[k] - before(lineTree_, linesBefore, low);
    units_[static_cast<std::size_t>(j - 1)] = unitsBefore[k] - before(units_, unitsBefore, low);
  }
  lines_ = linesBefore.back();
}

std::pair<int, int> LineUnits::Locate(LineNumber line) const {
  const int n = static_cast<int>(blocks_.size());
  if (n == 0) return {0, 0};
  // The most blocks whose lines all lie before `line`.
  int pos = 0;
  std::int64_t rest = line;
  int step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    // With `<=`, a line on a block edge goes to the start of the later block, and empty blocks are
    // passed over.
    if (pos + step <= n && lineTree_[static_cast<std::size_t>(pos + step - 1)] <= rest) {
      pos += step;
      rest -= lineTree_[static_cast<std::size_t>(pos - 1)];
    }
  }
  if (pos == n) {
    return {n - 1, static_cast<int>(blocks_.back().widths.size())};
  }
  return {pos, static_cast<int>(rest)};
}

std::int64_t LineUnits::Before(LineNumber line) const {
  if (line >= lines_) return Total();
  const auto [block, at] = Locate(std::max<LineNumber>(line, 0));
  const std::vector<std::uint32_t>& widths = blocks_[static_cast<std::size_t>(block)].widths;
  return Prefix(units_, block) + SumOf(widths.data(), widths.data() + at);
}

std::uint32_t LineUnits::Width(LineNumber line) const {
  if (line < 0 || line >= lines_) return 0;
  const auto [block, at] = Locate(line);
  return blocks_[static_cast<std::size_t>(block)].widths[static_cast<std::size_t>(at)];
}

LineNumber LineUnits::LineAt(std::int64_t offset) const {
  const int n = static_cast<int>(blocks_.size());
  if (lines_ == 0) return 0;
  offset = std::max<std::int64_t>(offset, 0);
  int pos = 0;
  std::int64_t rest = offset;
  int step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step <= n && units_[static_cast<std::size_t>(pos + step - 1)] <= rest) {
      pos += step;
      rest -= units_[static_cast<std::size_t>(pos - 1)];
    }
  }
  if (pos == n) return lines_ - 1;
  LineNumber line = static_cast<int>(Prefix(lineTree_, pos));
  for (const std::uint32_t width : blocks_[static_cast<std::size_t>(pos)].widths) {
    if (rest < width) break;
    rest -= width;
    ++line;
  }
  return std::min(line, lines_ - 1);
}

void LineUnits::Replace(LineNumber first, LineNumber removed, const std::uint32_t* widths,
                        LineNumber inserted) {
  first = std::clamp<LineNumber>(first, 0, lines_);
  removed = std::clamp<LineNumber>(removed, 0, lines_ - first);
  if (removed == 0 && inserted == 0) return;
  // The lowest index where the block list itself changed; the maximum means that it did not.
  int structural = std::numeric_limits<int>::max();
  if (blocks_.empty()) {
    // One empty block gives Locate a valid target, {0, 0}, for the insertion below.
    blocks_.emplace_back();
    RebuildFrom(0);
    structural = 0;
  }
  const auto [block, at] = Locate(first);
  const auto blockAt = [&](int k) -> Block& { return blocks_[static_cast<std::size_t>(k)]; };
  // What the touched blocks held, for their totals when no block comes or goes.
  const auto linesOf = [&](int k) { return static_cast<std::int64_t>(blockAt(k).widths.size()); };
  std::vector<std::pair<std::int64_t, std::int64_t>> old;

  // The removed lines, from the block of the first one on.
  LineNumber left = removed;
  int last = block;
  for (int k = block; left > 0; ++k) {
    Block& b = blockAt(k);
    // Recorded before the erase, in block order, so that old[i] belongs to block + i when the
    // differences are taken at the end.
    old.emplace_back(linesOf(k), b.units);
    const int start = k == block ? at : 0;
    const auto take = static_cast<int>(
        std::min<LineNumber>(left, static_cast<LineNumber>(b.widths.size()) - start));
    const auto from = b.widths.begin() + start;
    b.units -= SumOf(&*from, &*from + take);
    b.widths.erase(from, from + take);
    left -= take;
    last = k;
  }
  if (old.empty()) old.emplace_back(linesOf(block), blockAt(block).units);

  // With 600 lines inserted at index 100 of a 256-line block, the list gets blocks of 100, 256,
  // 256, 88 and 156 lines.
  if (inserted > 2 * kBlockLines) {
    // Many lines come as blocks of their own, between the two halves of the block at `first`.
    Block& target = blockAt(block);
    Block back;
    back.widths.assign(target.widths.begin() + at, target.widths.end());
    back.units = SumOf(back.widths.data(), back.widths.data() + back.widths.size());
    target.widths.resize(static_cast<std::size_t>(at));
    target.units -= back.units;
    std::vector<Block> fresh;
    for (LineNumber from = 0; from < inserted; from += kBlockLines) {
      Block piece;
      piece.widths.assign(widths + from,
                          widths + std::min<LineNumber>(inserted, from + kBlockLines));
      piece.units = SumOf(piece.widths.data(), piece.widths.data() + piece.widths.size());
      fresh.push_back(std::move(piece));
    }
    fresh.push_back(std::move(back));
    blocks_.insert(blocks_.begin() + block + 1, std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    structural = block;
    // The blocks touched by the removal moved back by this many places, and the back half may
    // itself be empty, so the sweep below has to reach that far.
    last += static_cast<int>(fresh.size());
  } else {
    Block& target = blockAt(block);
    target.widths.insert(target.widths.begin() + at, widths, widths + inserted);
    target.units += SumOf(widths, widths + inserted);
  }

  // Blocks the removal emptied go; a small one joins the next.
  for (int k = last; k >= block; --k) {
    if (blockAt(k).widths.empty()) {
      blocks_.erase(blocks_.begin() + k);
      structural = std::min(structural, k);
    }
  }
  // When the block at `block` was last and is gone, this names its predecessor, which has no next
  // block to join; with no blocks left it is -1.
  const int joined = std::min(block, static_cast<int>(blocks_.size()) - 1);
  if (joined >= 0 && joined + 1 < static_cast<int>(blocks_.size()) &&
      blockAt(joined).widths.size() < kBlockLines / 4 &&
      blockAt(joined).widths.size() + blockAt(joined + 1).widths.size() <= 2 * kBlockLines) {
    Block& a = blockAt(joined);
    Block& b = blockAt(joined + 1);
    a.widths.insert(a.widths.end(), b.widths.begin(), b.widths.end());
    a.units += b.units;
    blocks_.erase(blocks_.begin() + joined + 1);
    structural = std::min(structural, joined);
  }
  // A block grown past twice its size is cut into blocks of the usual size.
  if (block < static_cast<int>(blocks_.size()) &&
      blockAt(block).widths.size() > 2 * static_cast<std::size_t>(kBlockLines)) {
    // The smaller insertion can leave up to 1024 lines here, 512 held and 512 added; 700 lines
    // become blocks of 256, 256 and 188.
    std::vector<std::uint32_t> all = std::move(blockAt(block).widths);
    std::vector<Block> pieces;
    for (std::size_t from = 0; from < all.size(); from += kBlockLines) {
      Block piece;
      const std::size_t to = std::min(all.size(), from + kBlockLines);
      piece.widths.assign(all.begin() + static_cast<std::ptrdiff_t>(from),
                          all.begin() + static_cast<std::ptrdiff_t>(to));
      piece.units = SumOf(piece.widths.data(), piece.widths.data() + piece.widths.size());
      pieces.push_back(std::move(piece));
    }
    blocks_.erase(blocks_.begin() + block);
    blocks_.insert(blocks_.begin() + block, std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    structural = std::min(structural, block);
  }

  if (structural != std::numeric_limits<int>::max()) {
    // The blocks from the first touched one on have changed.
    RebuildFrom(std::min(structural, block));
    return;
  }
  // Same blocks: only the totals of those touched move.
  for (std::size_t i = 0; i < old.size(); ++i) {
    const int k = block + static_cast<int>(i);
    // Differences may be negative: a block that loses 5 lines and gains 2 adds -3 to its nodes.
    Add(lineTree_, k, linesOf(k) - old[i].first);
    Add(units_, k, blockAt(k).units - old[i].second);
  }
  lines_ += inserted - removed;
}

}  // namespace toolkit
