#include "platform/MappedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace platform {
namespace {

std::size_t PageSize() {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t WholePages(std::size_t bytes) {
  const std::size_t page = PageSize();
  if (bytes > static_cast<std::size_t>(-1) - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}

constexpr std::size_t kBigPage = std::size_t{2} << 20;

// Older kernels' headers may lack it; the kernel then refuses it, and the bytes are copied.
#ifndef MREMAP_DONTUNMAP
#define MREMAP_DONTUNMAP 4
#endif

}  // namespace

MappedBytes::MappedBytes(std::string_view bytes) { append(bytes); }

MappedBytes::~MappedBytes() {
  if (data_ != nullptr) munmap(data_, capacity_);
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
  MappedBytes gone(std::move(other));
  swap(gone);
  return *this;
}

void MappedBytes::swap(MappedBytes& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void MappedBytes::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  const std::size_t pages = WholePages(bytes);
  void* moved = data_ == nullptr ? mmap(nullptr, pages, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : mremap(data_, capacity_, pages, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED && data_ != nullptr && errno == EFAULT) {
    // The range is more than one mapping to the kernel (a split may leave it so): copied.
    moved = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (moved != MAP_FAILED) {
      std::memcpy(moved, data_, size_);
      munmap(data_, capacity_);
    }
  }
  if (moved == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(moved);
  capacity_ = pages;
  // Big pages where the system gives them on request: a gigabyte of text then costs a few
  // hundred page faults instead of a quarter million. Only advice: a refusal changes nothing.
  if (capacity_ >= kBigPage) madvise(data_, capacity_, MADV_HUGEPAGE);
}

void MappedBytes::release() noexcept {
  size_ = 0;
  if (data_ != nullptr) madvise(data_, capacity_, MADV_DONTNEED);
}

void MappedBytes::resize(std::size_t bytes) {
  reserve(bytes);
  size_ = bytes;
}

void MappedBytes::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (size_ + bytes.size() > capacity_) {
    // Growth by a sixteenth at least: appending piece by piece does not remap every time.
    reserve(std::max(size_ + bytes.size(), capacity_ + capacity_ / 16));
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

std::size_t MappedBytes::PageOffset(std::size_t pos) noexcept { return pos % PageSize(); }

MappedBytes MappedBytes::SplitAt(std::size_t pos) {
  MappedBytes tail;
  if (pos >= size_) return tail;
  const std::size_t first = pos - PageOffset(pos);
  const std::size_t moved = capacity_ - first;
  // Room placed so that the pages keep their offset within a big page: the kernel then moves
  // whole page tables rather than one entry a page.
  void* room = mmap(nullptr, moved + kBigPage, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  const auto roomStart = reinterpret_cast<std::uintptr_t>(room);
  const auto source = reinterpret_cast<std::uintptr_t>(data_ + first);
  const std::uintptr_t target = roomStart + (source - roomStart) % kBigPage;
  // Keeping the source mapped (empty) leaves this buffer's capacity where it was.
  void* done = mremap(data_ + first, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP,
                      reinterpret_cast<void*>(target));
  if (done == MAP_FAILED) {
    munmap(room, moved + kBigPage);
    // A kernel without the flag: the bytes are copied instead.
    if (errno != EINVAL) throw std::bad_alloc();
    tail.append(std::string_view(data_ + first, size_ - first));
    size_ = pos;
    return tail;
  }
  // What the room holds around the pages goes back to the system.
  if (target > roomStart) munmap(room, target - roomStart);
  const std::uintptr_t roomEnd = roomStart + moved + kBigPage;
  if (roomEnd > target + moved)
    munmap(reinterpret_cast<void*>(target + moved), roomEnd - target - moved);
  tail.data_ = reinterpret_cast<char*>(target);
  tail.capacity_ = moved;
  tail.size_ = size_ - first;
  std::memcpy(data_ + first, tail.data_, pos - first);
  size_ = pos;
  return tail;
}

void ReleasePages(void* begin, std::size_t bytes) noexcept {
  const std::size_t page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace platform
