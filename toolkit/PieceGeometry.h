#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit {

class CharacterAdvances;
class TextStore;

// Where the pieces of a long line start and where they stand: each piece at the sum of the
// advances of the characters before it, tab stops counted from the line's start.
struct PieceGeometry {
  // Byte offsets from the line's start; the first is 0.
  std::vector<std::uint32_t> starts;
  // The x of each piece in 1/64 pixel, and one more entry: the width of the whole line.
  std::vector<std::int64_t> xs;

  std::int64_t Width() const { return xs.back(); }
  int Count() const { return static_cast<int>(starts.size()); }
};

// Whether a long line's pieces show a character as a replacement character. Their layouts
// give a character without a glyph, as control characters are, no room at all; a whole line
// gives it the room of a missing glyph.
inline bool ShownReplacedInPieces(char32_t c) {
  return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

// One pass over the bytes [from, to) of a line, decoded forward from its start, so that every
// piece starts on a character; never on a mark or another character that joins the one before,
// unless such characters run on for several pieces. `known` holds the first pieces of the line
// when its bytes before the start of its last piece have not changed: the pass goes on from
// there.
PieceGeometry MeasurePieces(const TextStore& store, std::size_t from, std::size_t to,
                            CharacterAdvances& advances, std::size_t pieceBytes,
                            PieceGeometry known = {});

}  // namespace toolkit
