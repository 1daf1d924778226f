#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/PieceGeometry.h"
#include "toolkit/core/TextPositions.h"

namespace toolkit {

class CharacterAdvances;
class TextStore;

// The lines of a text view as they are shown: decoded and laid out on demand, and kept for the
// next paint. A line longer than kPieceBytes is laid out in pieces of about that many bytes, so
// that a long line costs only the pieces in sight. One pass over such a line finds where its
// pieces start and places each at the sum of the font's advances before it (PieceGeometry);
// its pieces are laid out without kerning and ligatures, so that their glyphs take exactly
// those advances. Positions are byte offsets in the store; x values are pixels from the line's
// start, 64-bit, as a line of a gigabyte of tabs is wider than an int.
class LineLayouts {
 public:
  // A piece of this size lays out in a small part of a millisecond, so a screenful of long
  // lines costs a frame no more than one of short lines.
  static constexpr std::size_t kPieceBytes = 256;

  struct Piece {
    std::size_t from = 0;  // bytes of the piece in the store
    std::size_t to = 0;
    std::int64_t x64 = 0;  // left edge within the line, in 1/64 pixel
    QString text;
    // For every unit of `text`, the offset from `from` of the byte its character starts at;
    // one more entry for the end.
    std::vector<std::uint32_t> offsets;
    std::unique_ptr<QTextLayout> layout;

    qreal X() const { return static_cast<qreal>(x64) / 64; }
    int UnitOf(std::size_t position) const;
    std::size_t PositionOf(int unit) const {
      return from + offsets[static_cast<std::size_t>(unit)];
    }
  };
  // Pieces are shared: one handed out stays valid however many others are laid out after it.
  using PiecePtr = std::shared_ptr<const Piece>;

  explicit LineLayouts(const TextStore& store);
  ~LineLayouts();

  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  // The lines from `line` on are dropped: the text changed there.
  void ClearFrom(LineNumber line);
  // The same for a change at `position` of the line: the pieces of a long line that end well
  // before it keep their place, and the line is measured again from there.
  void ClearFrom(LineNumber line, std::size_t position);
  // One line is dropped, kept widths included.
  void ClearLine(LineNumber line);
  // The line whose layouts outlive the trimming of the kept ones: the caret's.
  void KeepLine(LineNumber line) const { keptLine_ = line; }

  int PieceCount(LineNumber line) const;
  // Where the piece starts: always the start of a character.
  std::size_t PieceStart(LineNumber line, int index) const;
  std::size_t PieceStartOf(LineNumber line, std::size_t position) const {
    return PieceStart(line, PieceOf(line, position));
  }
  // The piece of the line that holds the position; the last one for the line's end.
  int PieceOf(LineNumber line, std::size_t position) const;
  // The pieces that reach into [left, right) of the line's pixels.
  std::pair<int, int> PiecesBetween(LineNumber line, std::int64_t left, std::int64_t right) const;
  PiecePtr PieceAt(LineNumber line, int index) const;
  // The pieces [first, last) laid out as one, not kept (one piece is the kept one), for moves
  // and words that cross piece borders; the range is clipped to the line's pieces.
  PiecePtr Span(LineNumber line, int first, int last) const;
  // The piece laid out again with a pre-edit string at the position; not kept.
  std::unique_ptr<Piece> PieceWithPreedit(LineNumber line, int index, std::size_t position,
                                          const QString& preedit) const;

  std::int64_t XOf(LineNumber line, std::size_t position) const;
  std::size_t PositionAt(LineNumber line, std::int64_t x) const;
  // Measures the line (lays it out when it is one piece) and returns its width.
  std::int64_t LineWidth(LineNumber line) const;
  // The widest line measured, of those not dropped since.
  std::int64_t ContentWidth() const;

 private:
  bool IsLong(LineNumber line) const;
  std::shared_ptr<const PieceGeometry> GeometryOf(LineNumber line) const;
  std::unique_ptr<Piece> Build(LineNumber line, int first, int last, std::size_t preeditAt,
                               const QString& preedit) const;
  void NoteWidth(LineNumber line, std::int64_t width64) const;
  template <typename Map>
  void TrimKept(Map& map, std::size_t most) const;

  const TextStore& store_;
  QFont font_;
  QFont pieceFont_;
  qreal tabStop_ = 0;
  std::unique_ptr<CharacterAdvances> advances_;
  mutable LineNumber keptLine_ = -1;
  mutable std::map<std::pair<LineNumber, int>, PiecePtr> pieces_;
  mutable std::map<LineNumber, std::shared_ptr<const PieceGeometry>> geometries_;
  // The first pieces of a changed line, for its next measure to go on from.
  mutable std::map<LineNumber, PieceGeometry> known_;
  // Measured widths in 1/64 pixel, by line, only those that no line before is as wide as: the
  // widest is the last, and dropping the lines from one on leaves the widest of the rest.
  mutable std::map<LineNumber, std::int64_t> widths_;
};

}  // namespace toolkit
