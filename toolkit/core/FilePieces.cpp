/*
 * Allocates the piece buffer and checks whether a piece's last byte may begin an unfinished pair.
 */
#include "toolkit/core/FilePieces.h"

#include "platform/CodePage.h"

namespace toolkit {

PieceBuffer::PieceBuffer() { bytes_.resize(kFront + kPieceBytes); }

std::size_t BytesToHoldBack(std::string_view piece) {
  if (piece.empty()) return 0;
  const std::size_t last = piece.size() - 1;
  // Tested first because a second byte can also have a lead byte's value, as in Shift-JIS 0x83
  // 0x83.
  if (platform::IsTrailByteAt(piece, last)) return 0;
  return piece[last] == '\r' || platform::IsLeadByte(static_cast<unsigned char>(piece[last])) ? 1
                                                                                              : 0;
}

}  // namespace toolkit
