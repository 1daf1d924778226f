#pragma once

#include <cstddef>
#include <string_view>

#include "platform/FileReading.h"
#include "platform/MappedBytes.h"

// A file read for the line-break pass, piece by piece. A piece is read to a boundary the system
// copies to fastest; the byte held back from the piece before (a CR whose LF may follow, or a
// lead byte whose second byte does) stands just in front of it.
namespace toolkit {

// Each piece is cut, line-broken and compared while it is still in the processor's cache.
inline constexpr std::size_t kPieceBytes = 256 * 1024;

// Mapped memory of its own, page-aligned: a thread that reads into it and ends leaves no pages
// behind in an allocator's arena.
class PieceBuffer {
 public:
  PieceBuffer();

  // Where a piece is read to; the held-back byte goes just in front of it.
  char* ReadTarget() noexcept { return bytes_.data() + kFront; }

 private:
  static constexpr std::size_t kFront = platform::kReadAlignment;
  platform::MappedBytes bytes_;
};

// How many bytes at the end of a piece wait for the next one, at most one: a CR whose LF may
// follow, or a lead byte whose second byte does. The piece starts on a character, so the code
// page can tell a second byte from a first one.
std::size_t BytesToHoldBack(std::string_view piece);

}  // namespace toolkit
