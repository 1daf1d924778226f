#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/core/TextPositions.h"

namespace toolkit {

// Where every line of a text starts, at about 4 bytes a line. Lines are held in blocks of a
// fixed capacity: a block has the 64-bit start of its first line and the 32-bit offsets of its
// lines from it, so that an edit rewrites its own block and only moves the bases of the blocks
// behind. A block ends where it is full or where an offset would not fit in 32 bits. Line 0
// starts at 0 and is always there.
class LineStartIndex {
 public:
  static constexpr std::uint32_t kBlockLines = 4096;

  // `blockLines`, a power of two, is the capacity of a block; small ones let tests reach block
  // edges.
  explicit LineStartIndex(std::uint32_t blockLines = kBlockLines);

  LineNumber Count() const noexcept { return count_; }
  BytePosition Start(LineNumber line) const noexcept {
    const std::size_t block = BlockOf(line);
    return bases_[block] + blocks_[block].lines[line - firsts_[block]];
  }
  // The line that holds the position: the last one whose start is at or before it.
  LineNumber LineAt(BytePosition position) const noexcept;

  // A line starts at `start`, behind the last one.
  void Append(BytePosition start) {
    Block& tail = blocks_.back();
    const BytePosition offset = start - bases_.back();
    if (tail.count < blockLines_ && offset <= UINT32_MAX) {
      const auto low = static_cast<std::uint32_t>(offset);
      tail.longest = std::max(tail.longest, low - tail.lines[tail.count - 1]);
      tail.lines[tail.count++] = low;
      ++count_;
    } else {
      AppendBlock(start);
    }
  }
  // Keeps lines [0, count); line 0 always stays.
  void DropFrom(LineNumber count);
  // Lines [first, last) give way to lines starting at `fresh`, and those from `last` on move by
  // `delta`: the blocks around the edit are written again, the ones behind get a new base.
  // `first` is at least 1. After Reserve for the lines it adds, it needs no memory.
  void Replace(LineNumber first, LineNumber last, const std::vector<BytePosition>& fresh,
               std::int64_t delta);
  // Only line 0, in new memory with room for `lines` in all.
  void Reset(LineNumber lines);
  // Only line 0, in the memory the index has.
  void Clear();
  // Clear, and the pages of that memory go back to the system until lines are added again.
  void ReleaseMemory() noexcept;
  // Room for `lines` in all and for an edit to split a block, a little more when it grows.
  void Reserve(LineNumber lines);
  // The lines the index holds, from line 0, without taking memory.
  LineNumber Capacity() const noexcept {
    return static_cast<LineNumber>(slots_) * static_cast<LineNumber>(blockLines_);
  }
  // The lines to ask Reset or Reserve for, so that `lines` starts in a text of `bytes` can be
  // appended without taking memory: a block also ends where an offset would outgrow 32 bits.
  LineNumber RoomFor(LineNumber lines, BytePosition bytes) const noexcept {
    return lines + static_cast<LineNumber>(blockLines_) * static_cast<LineNumber>(bytes >> 32);
  }

  // The longest of lines [first, last) in bytes, breaks included; the last line ends at `end`.
  BytePosition Longest(LineNumber first, LineNumber last, BytePosition end) const noexcept;

 private:
  struct Block {
    std::uint32_t* lines;  // offsets from the block's base; the first is 0
    std::uint32_t count;
    // The longest line that ends in the block: its last line ends in the next one.
    std::uint32_t longest;
  };

  std::size_t BlockOf(LineNumber line) const noexcept {
    // A load fills every block: the guess holds until an edit splits or merges one in front.
    const std::size_t guess =
        std::min(static_cast<std::size_t>(line) >> blockShift_, firsts_.size() - 1);
    if (firsts_[guess] <= line && (guess + 1 == firsts_.size() || line < firsts_[guess + 1])) {
      return guess;
    }
    return static_cast<std::size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), line) -
                                    firsts_.begin()) -
           1;
  }
  LineNumber EndOf(std::size_t block) const noexcept {
    return firsts_[block] + static_cast<LineNumber>(blocks_[block].count);
  }
  void AppendBlock(BytePosition start);
  // New blocks' memory, `blocks` of them, made spare.
  void AddSlab(std::size_t blocks);
  std::uint32_t* TakeSpare() noexcept;
  // Lines from `line` on in the block move by `delta`, when their offsets stay in 32 bits.
  bool ShiftInBlock(std::size_t block, LineNumber line, std::int64_t delta) noexcept;
  // The blocks from `block` on move by `lines` and `delta` bytes.
  void ShiftBlocksFrom(std::size_t block, LineNumber lines, std::int64_t delta) noexcept;

  std::uint32_t blockLines_;
  int blockShift_;  // log2 of blockLines_
  LineNumber count_ = 1;
  // By block, in text order: the first line, its start and the lines' offsets.
  std::vector<LineNumber> firsts_;
  std::vector<BytePosition> bases_;
  std::vector<Block> blocks_;
  // Blocks' memory: every slab holds blocks of `blockLines_` offsets, in use or spare.
  struct Slab {
    std::unique_ptr<std::uint32_t[]> offsets;
    std::size_t count;
  };
  std::vector<Slab> slabs_;
  std::vector<std::uint32_t*> spare_;
  std::size_t slots_ = 0;
  // The starts of the lines an edit writes again that it keeps.
  std::vector<BytePosition> kept_;
};

}  // namespace toolkit
