#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/MappedBytes.h"
#include "toolkit/core/TextPieces.h"

namespace toolkit {

// Bytes in a gap buffer: an edit costs what it changes plus moving the gap to it. The memory is
// mapped pages that grow by moving, never by copying the bytes. Knows nothing of lines.
class GapBytes {
 public:
  GapBytes() = default;
  // Takes the bytes over with their memory; the gap stands at the end, empty.
  explicit GapBytes(platform::MappedBytes bytes) noexcept;
  // What is moved from holds nothing.
  GapBytes(GapBytes&& other) noexcept;
  GapBytes& operator=(GapBytes&& other) noexcept;
  GapBytes(const GapBytes&) = delete;
  GapBytes& operator=(const GapBytes&) = delete;
  ~GapBytes() = default;

  std::size_t Size() const noexcept { return buffer_.size() - gapLength_; }

  char At(std::size_t pos) const noexcept {
    return pos < gapStart_ ? buffer_[pos] : buffer_[pos + gapLength_];
  }
  // A copy of [from, to).
  std::string Copy(std::size_t from, std::size_t to) const;
  // [from, to) in place, when it does not straddle the gap (else empty): reading without a copy.
  std::string_view View(std::size_t from, std::size_t to) const noexcept {
    if (to <= gapStart_) return std::string_view(buffer_.data() + from, to - from);
    if (from >= gapStart_) return std::string_view(buffer_.data() + from + gapLength_, to - from);
    return {};
  }
  // The bytes as they lie, in front of the gap and behind it: valid until the next change.
  TextPieces Pieces() const noexcept {
    return {std::string_view(buffer_.data(), gapStart_),
            std::string_view(buffer_.data() + gapStart_ + gapLength_,
                             buffer_.size() - gapStart_ - gapLength_)};
  }
  // The bytes in front of `pos` in one piece; moves the gap there.
  std::string_view Front(std::size_t pos) {
    MoveGap(pos);
    return std::string_view(buffer_.data(), pos);
  }

  // Replaces [from, to) by `bytes`. Memory is found before anything changes, so that a failure
  // (std::bad_alloc) leaves the bytes as they were.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes);
  // Room for `bytes` in the gap where it stands.
  void ReserveGap(std::size_t bytes);
  void MoveGap(std::size_t pos);

  // Gives up the memory, emptied, with its pages kept for reuse; holds nothing after.
  platform::MappedBytes Release() noexcept;

 private:
  platform::MappedBytes buffer_;
  std::size_t gapStart_ = 0;
  std::size_t gapLength_ = 0;
};

}  // namespace toolkit
