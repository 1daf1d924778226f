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

namespace toolkit {

class TextStore;

// The lines of a text view as they are shown: decoded and laid out on demand, one line at a
// time, and kept for the next paint. A line longer than kLongLineBytes is laid out in pieces of
// about kPieceBytes placed on a grid of PieceWidth() pixels, so that a huge line costs only the
// pieces in sight; with a proportional font the grid leaves gaps between pieces.
class LineLayouts {
 public:
  static constexpr std::size_t kPieceBytes = 4096;
  static constexpr std::size_t kLongLineBytes = 2 * kPieceBytes;

  struct Piece {
    std::size_t from = 0;  // bytes of the piece in the store
    std::size_t to = 0;
    int x = 0;  // left edge within the line
    QString text;
    // For every unit of `text`, the offset from `from` of the byte its character starts at;
    // one more entry for the end.
    std::vector<std::uint32_t> offsets;
    std::unique_ptr<QTextLayout> layout;

    int UnitOf(std::size_t position) const;
    std::size_t PositionOf(int unit) const {
      return from + offsets[static_cast<std::size_t>(unit)];
    }
  };

  explicit LineLayouts(const TextStore& store);

  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  // Everything laid out is dropped: the text or the font changed.
  void Clear();
  // The lines from `line` on are dropped: the text changed there.
  void ClearFrom(int line);

  int PieceCount(int line) const;
  // Where the piece that holds the position starts: always the start of a character.
  std::size_t PieceStartOf(int line, std::size_t position) const {
    return PieceStart(line, PieceOf(line, position));
  }
  // The piece of the line that holds the position; the last one for the line's end.
  int PieceOf(int line, std::size_t position) const;
  // The pieces that reach into [left, right) of the line's pixels.
  std::pair<int, int> PiecesBetween(int line, int left, int right) const;
  const Piece& PieceAt(int line, int index);
  // The piece laid out again with a pre-edit string at the position; not kept.
  std::unique_ptr<Piece> PieceWithPreedit(int line, int index, std::size_t position,
                                          const QString& preedit) const;

  int XOf(int line, std::size_t position);
  std::size_t PositionAt(int line, int x);
  // The widest line laid out so far, and a bound from the longest line's bytes.
  int ContentWidth() const;
  int PieceWidth() const { return pieceWidth_; }

 private:
  std::size_t PieceStart(int line, int index) const;
  std::unique_ptr<Piece> Build(int line, int index, std::size_t preeditAt,
                               const QString& preedit) const;

  const TextStore& store_;
  QFont font_;
  int pieceWidth_ = 0;
  int averageWidth_ = 0;
  qreal tabStop_ = 0;
  int widestSeen_ = 0;
  std::map<std::pair<int, int>, std::unique_ptr<Piece>> cache_;
};

}  // namespace toolkit
