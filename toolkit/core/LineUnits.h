#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/core/TextPositions.h"

namespace toolkit {

// A width for every line of a text (its UTF-16 units with its break), kept in blocks of lines
// with a running total over the blocks, so that the offset of a line and the line at an offset
// are found in O(log n + block size), and replacing k lines costs O(k + block size + log n).
// Blocks are split when they grow and dropped when they empty; only then are the totals of
// the blocks behind rebuilt.
class LineUnits {
 public:
  // The widths of the whole text, one a line.
  void Assign(const std::vector<std::uint32_t>& widths);
  // Lines [first, first + removed) give way to `inserted` lines of the given widths.
  void Replace(LineNumber first, LineNumber removed, const std::uint32_t* widths,
               LineNumber inserted);

  LineNumber Lines() const { return lines_; }
  // The sum of all widths.
  std::int64_t Total() const { return Prefix(units_, static_cast<int>(blocks_.size())); }
  // The sum of the widths of the lines before `line`; Total() for Lines().
  std::int64_t Before(LineNumber line) const;
  // The line whose span [Before(line), Before(line + 1)) holds the offset; the last line for
  // offsets at or beyond the total.
  LineNumber LineAt(std::int64_t offset) const;
  std::uint32_t Width(LineNumber line) const;

 private:
  struct Block {
    std::vector<std::uint32_t> widths;
    std::int64_t units = 0;
  };
  // The block holding the line, and the line's index in it; a line at Lines() is behind the
  // last block's last line.
  std::pair<int, int> Locate(LineNumber line) const;
  // Fenwick sums over the blocks: the first `count` blocks.
  static std::int64_t Prefix(const std::vector<std::int64_t>& tree, int count);
  static void Add(std::vector<std::int64_t>& tree, int block, std::int64_t delta);
  // Sums again the totals of the blocks from `block` on, after blocks came or went there.
  void RebuildFrom(int block);

  std::vector<Block> blocks_;
  std::vector<std::int64_t> lineTree_;
  std::vector<std::int64_t> units_;
  LineNumber lines_ = 0;
};

}  // namespace toolkit
