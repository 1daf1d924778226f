/*
 * Keeps a long byte sequence as a row of memory blocks, with starts_ holding the offset of each
 * block's first byte, so that an edit need not move everything behind it. An edit runs in two
 * steps: Planned picks a way and reserves the room, which may throw, and Replace then changes the
 * bytes. Afterwards small neighbours are joined and the starts counted anew. Skipped bytes at the
 * front of a block's memory are no longer part of the content.
 */
#include "toolkit/core/BlockBytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace toolkit {

BlockBytes::BlockBytes(std::size_t nearby) noexcept : nearby_(nearby) {}

BlockBytes::BlockBytes(platform::MappedBytes&& bytes, std::size_t nearby) : nearby_(nearby) {
  // The bytes are taken only once nothing can fail.
  blocks_.reserve(1);
  starts_.reserve(1);
  // Read before the move below takes the bytes away.
  size_ = bytes.size();
  blocks_.push_back(Block{std::move(bytes), 0});
  starts_.push_back(0);
}

BlockBytes::BlockBytes(BlockBytes&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      starts_(std::move(other.starts_)),
      size_(std::exchange(other.size_, 0)),
      nearby_(other.nearby_) {
  other.blocks_.clear();
  other.starts_.clear();
}

BlockBytes& BlockBytes::operator=(BlockBytes&& other) noexcept {
  blocks_ = std::move(other.blocks_);
  starts_ = std::move(other.starts_);
  size_ = std::exchange(other.size_, 0);
  nearby_ = other.nearby_;
  other.blocks_.clear();
  other.starts_.clear();
  return *this;
}

BlockBytes::~BlockBytes() = default;

// Needs at least one block. With starts 0, 100 and 250, position 99 is in block 0 and 100 in block
// 1; the end of the text gives the last block.
std::size_t BlockBytes::BlockAt(std::size_t pos) const noexcept {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) -
                                  starts_.begin()) -
         1;
}

// A position on a boundary counts to the block that ends there, so an insertion at 100 with starts
// 0 and 100 appends to block 0.
std::size_t BlockBytes::EditBlock(std::size_t pos) const noexcept {
  return pos == 0 ? 0 : BlockAt(pos - 1);
}

std::string BlockBytes::Copy(std::size_t from, std::size_t to) const {
  std::string out;
  Pieces().AppendTo(out, from, to);
  return out;
}

std::string_view BlockBytes::View(std::size_t from, std::size_t to) const noexcept {
  if (from >= to || to > size_) return {};
  const std::size_t i = BlockAt(from);
  // A range across blocks has no contiguous bytes to show and gives an empty view too; Copy serves
  // such ranges.
  if (to > EndOf(i)) return {};
  return {blocks_[i].Data() + (from - starts_[i]), to - from};
}

TextPieces BlockBytes::Pieces() const {
  std::vector<std::string_view> pieces;
  pieces.reserve(blocks_.size());
  for (const Block& block : blocks_) pieces.push_back(block.Bytes());
  return TextPieces(pieces);
}

std::string_view BlockBytes::Joined() {
  if (blocks_.empty()) return {};
  Block& first = blocks_.front();
  if (blocks_.size() > 1) {
    // Reserved before any block is given up, so a failure here leaves the contents whole.
    first.memory.reserve(first.skip + size_);
    // Each block's memory goes as soon as its bytes are copied: one block's worth at most is
    // held twice.
    for (std::size_t i = 1; i < blocks_.size(); ++i) {
      first.memory.append(blocks_[i].Bytes());
      blocks_[i].memory = platform::MappedBytes();
    }
    blocks_.resize(1);
    starts_.resize(1);
  }
  return first.Bytes();
}

// Leaves the content as it is, though it may add an empty block or split one, so a throw from here
// loses no bytes.
BlockBytes::Plan BlockBytes::Planned(std::size_t from, std::size_t to, std::size_t count) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
  }
  const std::size_t k = EditBlock(from);
  const std::size_t head = from - starts_[k];
  // With starts 0 and 100, replacing 100 to 150 lands here as well: block 0 takes the new bytes
  // and block 1 loses its front.
  if (to > EndOf(k)) {
    Block& block = blocks_[k];
    block.memory.reserve(block.skip + head + count);
    return {Way::AcrossBlocks, k};
  }
  const std::size_t tail = EndOf(k) - to;
  // Few bytes in front and many behind: moving the head to the block before leaves the long tail
  // where it is.
  if (tail > nearby_ && k > 0 && head <= nearby_) {
    Block& front = blocks_[k - 1];
    front.memory.reserve(front.memory.size() + head + count);
    return {Way::HeadToFront, k};
  }
  if (tail > nearby_) {
    // Far from both ends: the block ends at `to` from now on, and the edit is at its end. Once
    // split, a second plan of the same edit asks for nothing.
    blocks_.reserve(blocks_.size() + 1);
    starts_.reserve(blocks_.size() + 1);
    const std::size_t at = blocks_[k].skip + (to - starts_[k]);
    platform::MappedBytes behind = blocks_[k].memory.SplitAt(at);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(k + 1),
                   Block{std::move(behind), platform::MappedBytes::PageOffset(at)});
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(k + 1), to);
  }
  // Looked up only now, because the reserve above may have moved the blocks.
  Block& block = blocks_[k];
  block.memory.reserve(block.memory.size() - (to - from) + count);
  return {Way::InPlace, k};
}

void BlockBytes::Prepare(std::size_t from, std::size_t to, std::size_t count) {
  if (from == to && count == 0) return;
  Planned(from, to, count);
}

// `bytes` must not point into these blocks: reserving may move them, and the tail is shifted
// before `bytes` is copied.
void BlockBytes::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  if (from == to && bytes.empty()) return;
  const Plan plan = Planned(from, to, bytes.size());
  const std::size_t k = plan.block;
  const std::size_t start = starts_[k];
  Block& block = blocks_[k];
  // From here on nothing asks for memory: each block has the room it needs.
  switch (plan.way) {
    case Way::InPlace: {
      char* data = block.Data();
      const std::size_t tail = EndOf(k) - to;
      const std::size_t size = block.memory.size() - (to - from) + bytes.size();
      // The tail moves before the resize: when the text shrinks, resizing first would cut it off;
      // when it grows, it lands in the reserved room.
      std::memmove(data + (from - start) + bytes.size(), data + (to - start), tail);
      if (!bytes.empty()) std::memcpy(data + (from - start), bytes.data(), bytes.size());
      block.memory.resize(size);
      break;
    }
    case Way::HeadToFront: {
      Block& front = blocks_[k - 1];
      front.memory.append(std::string_view(block.Data(), from - start));
      front.memory.append(bytes);
      // Drops the head and the replaced bytes without moving the tail: for a block at 1000 and an
      // edit from 1010 to 1015, 10 bytes go to the front block and skip grows by 15.
      block.skip += to - start;
      break;
    }
    case Way::AcrossBlocks: {
      // Finds the first block that outlives the edit. With starts 0, 100, 200 and 300, replacing
      // 50 to 250 cuts block 0 to 50 bytes, erases block 1 and skips 50 bytes of block 2.
      std::size_t gone = k + 1;
      while (gone < blocks_.size() && EndOf(gone) <= to) ++gone;
      if (gone < blocks_.size() && starts_[gone] < to) blocks_[gone].skip += to - starts_[gone];
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(k + 1),
                    blocks_.begin() + static_cast<std::ptrdiff_t>(gone));
      starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(k + 1),
                    starts_.begin() + static_cast<std::ptrdiff_t>(gone));
      block.memory.resize(block.skip + (from - start));
      block.memory.append(bytes);
      break;
    }
  }
  // A block emptied goes, unless it is the only one.
  for (std::size_t i = blocks_.size(); i-- > 0 && blocks_.size() > 1;) {
    // Going from the last block down, an erase does not shift the ones still to be checked.
    if (blocks_[i].Size() == 0) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
      starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Joining counts the block starts again, whether or not it joins any.
  JoinSmall(std::min(k, blocks_.size() - 1));
}

// Tries the block behind first, then `block` itself, so the first erase leaves the second index
// right. The starts are stale until Recount.
void BlockBytes::JoinSmall(std::size_t block) noexcept {
  for (std::size_t i = block + 1; i >= block && i >= 1; --i) {
    if (i >= blocks_.size() || blocks_[i].Size() >= nearby_) continue;
    try {
      blocks_[i - 1].memory.append(blocks_[i].Bytes());
    } catch (const std::bad_alloc&) {
      // Too little memory is no failure here: the two blocks just stay separate.
      continue;
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  Recount(0);
}

// Sizes 100, 150 and 50 give starts 0, 100 and 250 and a total of 300.
void BlockBytes::Recount(std::size_t block) noexcept {
  for (std::size_t i = block; i < blocks_.size(); ++i) {
    starts_[i] = i == 0 ? 0 : starts_[i - 1] + blocks_[i - 1].Size();
  }
  size_ = blocks_.empty() ? 0 : EndOf(blocks_.size() - 1);
}

// Hands the first block's memory, emptied, to the caller and drops the rest; the next edit makes a
// new first block.
platform::MappedBytes BlockBytes::Release() noexcept {
  platform::MappedBytes memory;
  if (!blocks_.empty()) memory = std::move(blocks_.front().memory);
  memory.clear();
  blocks_.clear();
  starts_.clear();
  size_ = 0;
  return memory;
}

}  // namespace toolkit
