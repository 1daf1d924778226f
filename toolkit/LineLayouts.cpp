/*
 * Lays out the lines of a text store and converts between byte positions and x coordinates. A line
 * of up to kPieceBytes is one piece; a longer one is cut into pieces, whose starts and x offsets
 * GeometryOf measures and keeps. Build makes a layout and PieceAt keeps single ones, on which XOf
 * and PositionAt work. The const methods fill these caches, so a text change must be followed by
 * ClearFrom or ClearLine, and SetFont must come before a long line is measured, because it creates
 * the advances.
 */
#include "toolkit/LineLayouts.h"

#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "platform/CodePage.h"
#include "toolkit/CharacterAdvances.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
namespace {

// Kept layouts stay well above what a screen shows, and far below what a big text holds.
constexpr std::size_t kMostKept = 1024;
// Piece geometries of long lines: a few megabytes at most for a screenful of huge lines.
constexpr std::size_t kMostGeometries = 256;

// Characters that a layout would take as a line or a frame break show as replacement
// characters: the view breaks lines only where the bytes do.
void ReplaceLayoutBreaks(QString& text) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1) {
      c = QChar::ReplacementCharacter;
    }
  }
}

std::int64_t ToUnits(qreal pixels) { return std::llround(pixels * 64); }

}  // namespace

// A position inside a multi-byte character gives the unit after it: with offsets {0, 1, 3}, both
// byte 2 and byte 3 give unit 2.
int LineLayouts::Piece::UnitOf(std::size_t position) const {
  const auto relative = static_cast<std::uint32_t>(position - from);
  const auto it = std::lower_bound(offsets.begin(), offsets.end(), relative);
  return static_cast<int>(it - offsets.begin());
}

LineLayouts::LineLayouts(const TextStore& store) : store_(store) {}

LineLayouts::~LineLayouts() = default;

void LineLayouts::SetFont(const QFont& font) {
  font_ = font;
  // Pieces are placed by the sum of single advances, so their glyphs must take just those.
  pieceFont_ = font;
  pieceFont_.setKerning(false);
  pieceFont_.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
  advances_ = std::make_unique<CharacterAdvances>(pieceFont_);
  tabStop_ = static_cast<qreal>(advances_->TabStop()) / 64;
  // Whatever was kept so far was measured with the former font.
  ClearFrom(0);
}

// Index 0 is the lowest key of a line, so all its pieces go, with those of every later line, whose
// numbers may have shifted.
void LineLayouts::ClearFrom(LineNumber line) {
  pieces_.erase(pieces_.lower_bound({line, 0}), pieces_.end());
  geometries_.erase(geometries_.lower_bound(line), geometries_.end());
  known_.erase(known_.lower_bound(line), known_.end());
  widths_.erase(widths_.lower_bound(line), widths_.end());
}

// Saves the measured start of a long line, so that typing near its end does not measure it all
// again. The start comes from the finished geometry or, if the line was not measured since the
// last change, from what that change left in known_. Both must be secured before the plain
// ClearFrom erases them. The position must not lie before the line's start.
void LineLayouts::ClearFrom(LineNumber line, std::size_t position) {
  const auto found = geometries_.find(line);
  std::shared_ptr<const PieceGeometry> before =
      found != geometries_.end() ? found->second : nullptr;
  PieceGeometry known;
  const auto seen = known_.find(line);
  if (!before && seen != known_.end()) known = std::move(seen->second);
  ClearFrom(line);
  if (before) {
    known.starts = before->starts;
    // The closing entry of xs, the line's end, is left out, since the change moves it.
    known.xs.assign(before->xs.begin(), before->xs.begin() + before->Count());
  }
  // The piece that holds the byte before the change is measured again, with all behind it.
  const std::size_t offset = position - store_.LineStart(line);
  // Counts the pieces that start before the change. With starts {0, 4096, 8192} and offset 8192,
  // two are kept, as byte 8191 belongs to the second. Keeping just the first would save nothing,
  // for its start is known anyway.
  const auto keep = static_cast<std::size_t>(
      std::lower_bound(known.starts.begin(), known.starts.end(), offset) - known.starts.begin());
  if (keep <= 1) return;
  known.starts.resize(keep);
  known.xs.resize(keep);
  known_.emplace(line, std::move(known));
}

void LineLayouts::ClearLine(LineNumber line) {
  pieces_.erase(pieces_.lower_bound({line, 0}), pieces_.lower_bound({line + 1, 0}));
  geometries_.erase(line);
  known_.erase(line);
  widths_.erase(line);
}

bool LineLayouts::IsLong(LineNumber line) const {
  return store_.LineEnd(line) - store_.LineStart(line) > kPieceBytes;
}

template <typename Map>
void LineLayouts::TrimKept(Map& map, std::size_t most) const {
  // Called before an insertion, so a map can hold one entry more than the limit. Past it,
  // everything but the entries of keptLine_ goes at once; shared pointers already handed out stay
  // valid.
  if (map.size() <= most) return;
  for (auto it = map.begin(); it != map.end();) {
    const LineNumber line = [&] {
      if constexpr (std::is_same_v<typename Map::key_type, LineNumber>) {
        return it->first;
      } else {
        return it->first.first;
      }
    }();
    it = line == keptLine_ ? std::next(it) : map.erase(it);
  }
}

std::shared_ptr<const PieceGeometry> LineLayouts::GeometryOf(LineNumber line) const {
  const auto found = geometries_.find(line);
  if (found != geometries_.end()) return found->second;
  TrimKept(geometries_, kMostGeometries);
  PieceGeometry known;
  // The part saved by ClearFrom is moved into the new measurement, and its entry is removed
  // because the finished geometry replaces it.
  if (const auto seen = known_.find(line); seen != known_.end()) {
    known = std::move(seen->second);
    known_.erase(seen);
  }
  auto geometry = std::make_shared<const PieceGeometry>(
      MeasurePieces(store_, store_.LineStart(line), store_.LineEnd(line), *advances_, kPieceBytes,
                    std::move(known)));
  NoteWidth(line, geometry->Width());
  geometries_.emplace(line, geometry);
  return geometry;
}

int LineLayouts::PieceCount(LineNumber line) const {
  return IsLong(line) ? GeometryOf(line)->Count() : 1;
}

// An index equal to the piece count gives the line's end, so Build can use the same call for the
// end of its last piece.
std::size_t LineLayouts::PieceStart(LineNumber line, int index) const {
  const std::size_t start = store_.LineStart(line);
  if (index <= 0) return start;
  if (!IsLong(line)) return store_.LineEnd(line);
  const auto geometry = GeometryOf(line);
  if (index >= geometry->Count()) return store_.LineEnd(line);
  return start + geometry->starts[static_cast<std::size_t>(index)];
}

int LineLayouts::PieceOf(LineNumber line, std::size_t position) const {
  if (!IsLong(line)) return 0;
  const auto geometry = GeometryOf(line);
  const auto relative = static_cast<std::uint32_t>(position - store_.LineStart(line));
  // A position on a border belongs to the piece that starts there: with starts {0, 4096, 8192},
  // offset 4096 is in piece 1. The line's end falls in the last piece.
  const auto it = std::upper_bound(geometry->starts.begin(), geometry->starts.end(), relative);
  return std::max(0, static_cast<int>(it - geometry->starts.begin()) - 1);
}

// The result is a half-open range of at least one piece. With xs {0, 64000, 128000}, left 1000 and
// right 2000 become 64000 and 128000 units and give {1, 2}.
std::pair<int, int> LineLayouts::PiecesBetween(LineNumber line, std::int64_t left,
                                               std::int64_t right) const {
  if (!IsLong(line)) return {0, 1};
  const auto geometry = GeometryOf(line);
  const auto begin = geometry->xs.begin();
  const auto end = begin + geometry->Count();
  // The last piece that starts at or before `left`, to the first that starts at `right` or on.
  const int first =
      std::max(0, static_cast<int>(std::upper_bound(begin, end, left * 64) - begin) - 1);
  const int last = static_cast<int>(std::lower_bound(begin, end, right * 64) - begin);
  return {first, std::max(first + 1, last)};
}

// Lays out the pieces from first up to but not including last as one text, without keeping the
// result.
std::unique_ptr<LineLayouts::Piece> LineLayouts::Build(LineNumber line, int first, int last,
                                                       std::size_t preeditAt,
                                                       const QString& preedit) const {
  auto piece = std::make_unique<Piece>();
  const bool pieced = IsLong(line);
  piece->from = PieceStart(line, first);
  piece->to = PieceStart(line, last);
  piece->x64 = pieced ? GeometryOf(line)->xs[static_cast<std::size_t>(first)] : 0;
  const std::string bytes = store_.Copy(piece->from, piece->to);
  std::u16string units;
  platform::AnsiToUtf16WithOffsets(bytes, units, piece->offsets);
  piece->text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
  ReplaceLayoutBreaks(piece->text);
  if (pieced) {
    for (QChar& c : piece->text) {
      if (ShownReplacedInPieces(c.unicode())) c = QChar::ReplacementCharacter;
    }
  }

  piece->layout = std::make_unique<QTextLayout>(piece->text, pieced ? pieceFont_ : font_);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(tabStop_);
  if (piece->x64 > 0 && piece->text.contains(u'\t')) {
    // Tab stops count from the line's start, not from the piece's.
    const std::int64_t width = GeometryOf(line)->xs[static_cast<std::size_t>(last)] - piece->x64;
    QList<QTextOption::Tab> tabs;
    // With stops 4096 units apart and a piece starting at 6400, the next stop is at 8192, which is
    // 1792 units or 28 pixels into the piece. One stop beyond the width is added for a tab at the
    // very end.
    for (std::int64_t stop = advances_->NextTabStop(piece->x64) - piece->x64;
         stop <= width + advances_->TabStop(); stop += advances_->TabStop()) {
      tabs.append(QTextOption::Tab(static_cast<qreal>(stop) / 64, QTextOption::LeftTab));
    }
    option.setTabs(tabs);
  }
  piece->layout->setTextOption(option);
  piece->layout->setCacheEnabled(true);
  // Must be set before the layout is made. The preedit text is not part of the piece's text, so
  // the offsets still match the stored bytes.
  if (!preedit.isEmpty()) piece->layout->setPreeditArea(piece->UnitOf(preeditAt), preedit);
  piece->layout->beginLayout();
  // With wrapping off and break characters replaced, this one line takes the whole text.
  QTextLine textLine = piece->layout->createLine();
  if (textLine.isValid()) textLine.setPosition(QPointF(0, 0));
  piece->layout->endLayout();
  return piece;
}

LineLayouts::PiecePtr LineLayouts::PieceAt(LineNumber line, int index) const {
  const auto found = pieces_.find({line, index});
  if (found != pieces_.end()) return found->second;
  TrimKept(pieces_, kMostKept);
  PiecePtr piece = Build(line, index, index + 1, 0, QString());
  // A short line has no geometry, so its width is noted here, once it is laid out; GeometryOf does
  // this for long lines.
  if (!IsLong(line)) {
    const QTextLine textLine = piece->layout->lineAt(0);
    if (textLine.isValid()) NoteWidth(line, ToUnits(textLine.naturalTextWidth()));
  }
  pieces_.emplace(std::make_pair(line, index), piece);
  return piece;
}

LineLayouts::PiecePtr LineLayouts::Span(LineNumber line, int first, int last) const {
  const int count = PieceCount(line);
  // The order matters: last is clamped against the corrected first. With 3 pieces, a request for 5
  // to 9 becomes 2 to 3, a single piece that PieceAt can keep.
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first + 1, count);
  if (last - first == 1) return PieceAt(line, first);
  return Build(line, first, last, 0, QString());
}

std::unique_ptr<LineLayouts::Piece> LineLayouts::PieceWithPreedit(LineNumber line, int index,
                                                                  std::size_t position,
                                                                  const QString& preedit) const {
  // Not kept, since the preedit text is not in the store and changes while the user composes.
  return Build(line, index, index + 1, position, preedit);
}

std::int64_t LineLayouts::XOf(LineNumber line, std::size_t position) const {
  const PiecePtr piece = PieceAt(line, PieceOf(line, position));
  const QTextLine textLine = piece->layout->lineAt(0);
  const qreal within = textLine.isValid() ? textLine.cursorToX(piece->UnitOf(position)) : 0;
  // Adding half a pixel rounds to the nearest: a piece at 640 units and 1.5 pixels within it make
  // 736, which gives 12.
  return (piece->x64 + ToUnits(within) + 32) / 64;
}

std::size_t LineLayouts::PositionAt(LineNumber line, std::int64_t x) const {
  int index = 0;
  if (IsLong(line)) {
    const auto geometry = GeometryOf(line);
    const auto begin = geometry->xs.begin();
    const auto end = begin + geometry->Count();
    // An x left of the line gives piece 0, and one beyond its end the last piece.
    index = std::max(0, static_cast<int>(std::upper_bound(begin, end, x * 64) - begin) - 1);
  }
  const PiecePtr piece = PieceAt(line, index);
  const QTextLine textLine = piece->layout->lineAt(0);
  if (!textLine.isValid()) return piece->from;
  const int unit =
      textLine.xToCursor(static_cast<qreal>(x) - piece->X(), QTextLine::CursorBetweenCharacters);
  // The last entry of offsets stands for the piece's end, so the clamp allows the position behind
  // the last character.
  return piece->PositionOf(std::clamp(unit, 0, static_cast<int>(piece->offsets.size()) - 1));
}

std::int64_t LineLayouts::LineWidth(LineNumber line) const {
  // Rounded up so that no part of a pixel is cut off: 641 units give 11 pixels, 640 give 10.
  if (IsLong(line)) return (GeometryOf(line)->Width() + 63) / 64;
  const QTextLine textLine = PieceAt(line, 0)->layout->lineAt(0);
  return textLine.isValid() ? static_cast<std::int64_t>(std::ceil(textLine.naturalTextWidth())) : 0;
}

void LineLayouts::NoteWidth(LineNumber line, std::int64_t width64) const {
  auto next = widths_.upper_bound(line);
  if (next != widths_.begin() && std::prev(next)->second >= width64) return;
  widths_[line] = width64;
  while (next != widths_.end() && next->second <= width64) next = widths_.erase(next);
}

std::int64_t LineLayouts::ContentWidth() const {
  // The last entry is the widest. It covers just the lines measured so far, so the result can grow
  // as more of them are laid out.
  return widths_.empty() ? 0 : (widths_.rbegin()->second + 63) / 64;
}

}  // namespace toolkit
