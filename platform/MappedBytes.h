#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Bytes in memory of their own, mapped from the system in whole pages. Growing moves the
// pages' mapping instead of copying the bytes (mremap), so a buffer of gigabytes grows at the
// cost of the new pages only and never holds its bytes twice. Throws std::bad_alloc when the
// system has no memory or address space left; the bytes are then as they were.
class MappedBytes {
 public:
  MappedBytes() noexcept = default;
  explicit MappedBytes(std::string_view bytes);
  ~MappedBytes();
  MappedBytes(MappedBytes&& other) noexcept;
  MappedBytes& operator=(MappedBytes&& other) noexcept;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  char& operator[](std::size_t i) noexcept { return data_[i]; }
  const char& operator[](std::size_t i) const noexcept { return data_[i]; }
  operator std::string_view() const noexcept { return {data_, size_}; }

  // Room for `bytes` in all, rounded up to whole pages.
  void reserve(std::size_t bytes);
  // New bytes are zero (fresh pages) or what the memory held before.
  void resize(std::size_t bytes);
  void append(std::string_view bytes);
  void clear() noexcept { size_ = 0; }
  // Empties the buffer and gives its pages back to the system, keeping its address range: memory
  // kept for a later use costs nothing until it is written again.
  void release() noexcept;
  void swap(MappedBytes& other) noexcept;

  // Moves the bytes from `pos` on into a buffer of their own, which it returns; this one keeps
  // [0, pos) and its capacity. Their pages' mapping moves instead of the bytes, so splitting
  // gigabytes costs milliseconds; the page that holds `pos` goes with them and the bytes in front
  // of `pos` on it are copied back. The returned buffer begins at that page's start, that is
  // PageOffset(pos) bytes in front of what was at `pos`. Throws std::bad_alloc, with the bytes as
  // they were, when the system has no memory or address space left.
  MappedBytes SplitAt(std::size_t pos);
  // Where `pos` lies within its page.
  static std::size_t PageOffset(std::size_t pos) noexcept;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Gives the system back the whole pages inside [begin, begin + bytes) of memory the caller holds:
// they read as zero until they are written again, and keep their place.
void ReleasePages(void* begin, std::size_t bytes) noexcept;

}  // namespace platform
