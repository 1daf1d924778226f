/*
 * Judges growth in one pass over the file: each piece is compared where it overlaps the held copy,
 * and bytes beyond that only count towards the length.
 */
#include "bench/ExactCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/FileReading.h"

namespace bench {
namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

// Memory from the aligned operator new must be freed with the same alignment, which a plain delete
// would not pass.
struct AlignedFree {
  void operator()(char* bytes) const noexcept {
    ::operator delete (bytes, std::align_val_t{platform::kReadAlignment});
  }
};

}  // namespace

ExactCheck::ExactCheck(const std::string& path) : held_(platform::ReadFileShared(path)) {}

bool ExactCheck::GrewBy(const std::string& path, std::size_t grownBytes) const {
  const std::unique_ptr<char, AlignedFree> piece(
      static_cast<char*>(::operator new (kPieceBytes, std::align_val_t{platform::kReadAlignment})));
  platform::SharedReadFile file(path);
  std::size_t at = 0;
  bool same = true;
  for (;;) {
    const std::size_t got = file.ReadAt(piece.get(), kPieceBytes, at);
    if (got == 0) break;
    // With 1,500,000 bytes held, the piece at 1,048,576 compares at most 451,424 bytes and later
    // ones none.
    const std::size_t compared = at < held_.size() ? std::min(got, held_.size() - at) : 0;
    same = same && std::memcmp(piece.get(), held_.data() + at, compared) == 0;
    at += got;
  }
  return same && at == held_.size() + grownBytes;
}

}  // namespace bench
