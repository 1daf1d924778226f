#include "platform/MappedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace platform {
namespace {

std::size_t WholePages(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (bytes > static_cast<std::size_t>(-1) - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}

constexpr std::size_t kBigPage = std::size_t{2} << 20;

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

}  // namespace platform
