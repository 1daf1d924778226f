#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MappedBytes.h"
#include "toolkit/core/TextPieces.h"

namespace toolkit {

// Bytes in blocks of mapped memory. An edit moves at most `nearby` bytes besides what it
// changes: one farther than that from both ends of its block splits the block there, which moves
// the mapping of the pages behind it rather than the bytes, so the first key typed in the middle
// of gigabytes costs milliseconds. A text taken over whole is one block, and growth at a block's
// end never copies it. Knows nothing of lines.
class BlockBytes {
 public:
  // How far an edit moves bytes within its block before the block is split instead.
  static constexpr std::size_t kNearby = std::size_t{1} << 20;

  explicit BlockBytes(std::size_t nearby = kNearby) noexcept;
  // Takes the bytes over with their memory, as one block.
  explicit BlockBytes(platform::MappedBytes&& bytes, std::size_t nearby = kNearby);
  // What is moved from holds nothing.
  BlockBytes(BlockBytes&& other) noexcept;
  BlockBytes& operator=(BlockBytes&& other) noexcept;
  BlockBytes(const BlockBytes&) = delete;
  BlockBytes& operator=(const BlockBytes&) = delete;
  ~BlockBytes();

  std::size_t Size() const noexcept { return size_; }
  std::size_t BlockCount() const noexcept { return blocks_.size(); }

  char At(std::size_t pos) const noexcept {
    if (blocks_.size() == 1) return blocks_.front().Data()[pos];
    const std::size_t i = BlockAt(pos);
    return blocks_[i].Data()[pos - starts_[i]];
  }
  // A copy of [from, to).
  std::string Copy(std::size_t from, std::size_t to) const;
  // [from, to) in place, when it lies in one block (else empty): reading without a copy.
  std::string_view View(std::size_t from, std::size_t to) const noexcept;
  // The blocks as they lie: reading without a copy, valid until the next change.
  TextPieces Pieces() const;
  // The whole text in one piece, valid until the next change. Blocks behind the first are copied
  // onto its end; throws std::bad_alloc, with the blocks as they were, when memory runs out.
  std::string_view Joined();

  // Finds the memory that Replace(from, to, bytes of `count`) needs, splitting a block where it
  // would, without changing the text; that Replace then throws nothing. Throws std::bad_alloc,
  // with the text as it was.
  void Prepare(std::size_t from, std::size_t to, std::size_t count);
  // Replaces [from, to) by `bytes`, after Prepare; a failure (std::bad_alloc) leaves the bytes as
  // they were.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes);

  // Gives up the first block's memory, emptied, for reuse; holds nothing after.
  platform::MappedBytes Release() noexcept;

 private:
  struct Block {
    platform::MappedBytes memory;
    std::size_t skip = 0;  // bytes at the memory's front that are no longer the text's

    const char* Data() const noexcept { return memory.data() + skip; }
    char* Data() noexcept { return memory.data() + skip; }
    std::size_t Size() const noexcept { return memory.size() - skip; }
    std::string_view Bytes() const noexcept { return {Data(), Size()}; }
  };
  // How an edit changes the blocks.
  enum class Way { InPlace, HeadToFront, AcrossBlocks };
  struct Plan {
    Way way;
    std::size_t block;
  };

  // The block that holds the byte at `pos`.
  std::size_t BlockAt(std::size_t pos) const noexcept;
  // The block an edit at `pos` goes to: the one that holds the byte in front of it, so that
  // typing at a block's end extends that block.
  std::size_t EditBlock(std::size_t pos) const noexcept;
  std::size_t EndOf(std::size_t block) const noexcept {
    return starts_[block] + blocks_[block].Size();
  }
  Plan Planned(std::size_t from, std::size_t to, std::size_t count);
  // Block starts from `block` on, after a change there.
  void Recount(std::size_t block) noexcept;
  // Joins a block smaller than `nearby` to the one in front of it, around `block`, so that edits
  // in many places leave few blocks; memory running out leaves them apart. Counts the block
  // starts and the size again after any change.
  void JoinSmall(std::size_t block) noexcept;

  std::vector<Block> blocks_;
  std::vector<std::size_t> starts_;
  std::size_t size_ = 0;
  std::size_t nearby_;
};

}  // namespace toolkit
