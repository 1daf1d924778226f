#include "toolkit/core/FilePieces.h"

#include <new>

#include "platform/CodePage.h"

namespace toolkit {

PieceBuffer::PieceBuffer()
    : bytes_(static_cast<char*>(
          ::operator new (kFront + kPieceBytes, std::align_val_t{platform::kReadAlignment}))) {}

void PieceBuffer::Free::operator()(char* bytes) const noexcept {
  ::operator delete (bytes, std::align_val_t{platform::kReadAlignment});
}

std::size_t BytesToHoldBack(std::string_view piece) {
  if (piece.empty()) return 0;
  const std::size_t last = piece.size() - 1;
  if (platform::IsTrailByteAt(piece, last)) return 0;
  return piece[last] == '\r' || platform::IsLeadByte(static_cast<unsigned char>(piece[last])) ? 1
                                                                                              : 0;
}

}  // namespace toolkit
