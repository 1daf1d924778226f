#include "toolkit/core/GapBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace toolkit {
namespace {

// The gap an edit opens: typing goes on for a while before the buffer has to grow again.
constexpr std::size_t kMinimumGap = 64 * 1024;

}  // namespace

GapBytes::GapBytes(platform::MappedBytes bytes) noexcept
    : buffer_(std::move(bytes)), gapStart_(buffer_.size()) {}

GapBytes::GapBytes(GapBytes&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      gapStart_(std::exchange(other.gapStart_, 0)),
      gapLength_(std::exchange(other.gapLength_, 0)) {}

GapBytes& GapBytes::operator=(GapBytes&& other) noexcept {
  buffer_ = std::move(other.buffer_);
  gapStart_ = std::exchange(other.gapStart_, 0);
  gapLength_ = std::exchange(other.gapLength_, 0);
  return *this;
}

std::string GapBytes::Copy(std::size_t from, std::size_t to) const {
  std::string out;
  if (to <= from) return out;
  out.resize(to - from);
  char* dest = out.data();
  if (from < gapStart_) {
    const std::size_t n = std::min(to, gapStart_) - from;
    std::memcpy(dest, buffer_.data() + from, n);
    dest += n;
    from += n;
  }
  if (from < to) std::memcpy(dest, buffer_.data() + from + gapLength_, to - from);
  return out;
}

void GapBytes::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  // The removed bytes join the gap, so the gap needs room only for what goes beyond them.
  const std::size_t removed = to - from;
  ReserveGap(bytes.size() > removed ? bytes.size() - removed : 0);
  MoveGap(to);
  gapStart_ = from;
  gapLength_ += removed;
  // An empty view may have no memory at all, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
  gapStart_ += bytes.size();
  gapLength_ -= bytes.size();
}

void GapBytes::MoveGap(std::size_t pos) {
  if (pos == gapStart_) return;
  char* data = buffer_.data();
  if (pos < gapStart_) {
    std::memmove(data + pos + gapLength_, data + pos, gapStart_ - pos);
  } else {
    std::memmove(data + gapStart_, data + gapStart_ + gapLength_, pos - gapStart_);
  }
  gapStart_ = pos;
}

void GapBytes::ReserveGap(std::size_t bytes) {
  if (gapLength_ >= bytes) return;
  const std::size_t tail = buffer_.size() - gapStart_ - gapLength_;
  const std::size_t spare = buffer_.capacity() - buffer_.size();
  std::size_t grow = bytes - gapLength_;
  // The memory behind the text serves first; beyond it the buffer grows by a sixteenth at least,
  // its pages moved rather than its bytes copied.
  grow = spare >= grow ? std::max(grow, std::min(spare, kMinimumGap))
                       : std::max({grow, kMinimumGap, Size() / 16});
  buffer_.resize(buffer_.size() + grow);
  char* data = buffer_.data();
  std::memmove(data + buffer_.size() - tail, data + gapStart_ + gapLength_, tail);
  gapLength_ += grow;
}

platform::MappedBytes GapBytes::Release() noexcept {
  platform::MappedBytes memory = std::move(buffer_);
  gapStart_ = 0;
  gapLength_ = 0;
  memory.clear();
  return memory;
}

}  // namespace toolkit
