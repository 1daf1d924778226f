#include "toolkit/LineLayouts.h"

#include <QFontMetrics>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/CodePage.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
namespace {

// Kept layouts stay well above what a screen shows, and far below what a big text holds.
constexpr std::size_t kMostKept = 1024;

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

}  // namespace

int LineLayouts::Piece::UnitOf(std::size_t position) const {
  const auto relative = static_cast<std::uint32_t>(position - from);
  const auto it = std::lower_bound(offsets.begin(), offsets.end(), relative);
  return static_cast<int>(it - offsets.begin());
}

LineLayouts::LineLayouts(const TextStore& store) : store_(store) {}

void LineLayouts::SetFont(const QFont& font) {
  font_ = font;
  const QFontMetrics metrics(font_);
  averageWidth_ = std::max(1, metrics.averageCharWidth());
  // The grid of long lines is wide enough for the widest of the common characters.
  const int widest = std::max({averageWidth_, metrics.horizontalAdvance(QLatin1Char('M')),
                               metrics.horizontalAdvance(QLatin1Char('W'))});
  pieceWidth_ = static_cast<int>(kPieceBytes) * widest;
  tabStop_ = 8.0 * metrics.horizontalAdvance(QLatin1Char(' '));
  widestSeen_ = 0;
  Clear();
}

void LineLayouts::Clear() { cache_.clear(); }

void LineLayouts::ClearFrom(int line) { cache_.erase(cache_.lower_bound({line, 0}), cache_.end()); }

int LineLayouts::PieceCount(int line) const {
  const std::size_t length = store_.LineEnd(line) - store_.LineStart(line);
  if (length <= kLongLineBytes) return 1;
  return static_cast<int>((length + kPieceBytes - 1) / kPieceBytes);
}

std::size_t LineLayouts::PieceStart(int line, int index) const {
  const std::size_t start = store_.LineStart(line);
  if (index <= 0) return start;
  const std::size_t end = store_.LineEnd(line);
  std::size_t pos = std::min(end, start + static_cast<std::size_t>(index) * kPieceBytes);
  if (pos == end) return pos;
  // Step back to the start of the character the grid point falls into.
  if (platform::ActiveCodePage() == platform::kCodePageUtf8) {
    for (int i = 0;
         i < 3 && pos > start && (static_cast<unsigned char>(store_.At(pos)) & 0xC0) == 0x80; ++i) {
      --pos;
    }
  } else {
    const std::size_t windowStart = pos - std::min<std::size_t>(pos - start, 256);
    const std::string window = store_.Copy(windowStart, pos + 1);
    if (platform::IsTrailByteAt(window, pos - windowStart)) --pos;
  }
  return pos;
}

int LineLayouts::PieceOf(int line, std::size_t position) const {
  const int count = PieceCount(line);
  if (count == 1) return 0;
  const std::size_t start = store_.LineStart(line);
  int index = static_cast<int>(
      std::min<std::size_t>((position - start) / kPieceBytes, static_cast<std::size_t>(count - 1)));
  // A character cut by the grid belongs to the piece before.
  if (index > 0 && position < PieceStart(line, index)) --index;
  return index;
}

std::pair<int, int> LineLayouts::PiecesBetween(int line, int left, int right) const {
  const int count = PieceCount(line);
  if (count == 1) return {0, 1};
  const int first = std::clamp(left / pieceWidth_, 0, count - 1);
  const int last = std::clamp((right + pieceWidth_ - 1) / pieceWidth_, first + 1, count);
  return {first, last};
}

std::unique_ptr<LineLayouts::Piece> LineLayouts::Build(int line, int index, std::size_t preeditAt,
                                                       const QString& preedit) const {
  auto piece = std::make_unique<Piece>();
  piece->from = PieceStart(line, index);
  piece->to = index + 1 < PieceCount(line) ? PieceStart(line, index + 1) : store_.LineEnd(line);
  piece->x = index * pieceWidth_;
  const std::string bytes = store_.Copy(piece->from, piece->to);
  std::u16string units;
  platform::AnsiToUtf16WithOffsets(bytes, units, piece->offsets);
  piece->text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
  ReplaceLayoutBreaks(piece->text);

  piece->layout = std::make_unique<QTextLayout>(piece->text, font_);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(tabStop_);
  piece->layout->setTextOption(option);
  piece->layout->setCacheEnabled(true);
  if (!preedit.isEmpty()) piece->layout->setPreeditArea(piece->UnitOf(preeditAt), preedit);
  piece->layout->beginLayout();
  QTextLine textLine = piece->layout->createLine();
  if (textLine.isValid()) textLine.setPosition(QPointF(0, 0));
  piece->layout->endLayout();
  return piece;
}

const LineLayouts::Piece& LineLayouts::PieceAt(int line, int index) {
  auto& slot = cache_[{line, index}];
  if (!slot) {
    if (cache_.size() > kMostKept) {
      cache_.clear();
      return PieceAt(line, index);
    }
    slot = Build(line, index, 0, QString());
    if (PieceCount(line) == 1) {
      const QTextLine textLine = slot->layout->lineAt(0);
      if (textLine.isValid()) {
        widestSeen_ =
            std::max(widestSeen_, static_cast<int>(std::ceil(textLine.naturalTextWidth())));
      }
    }
  }
  return *slot;
}

std::unique_ptr<LineLayouts::Piece> LineLayouts::PieceWithPreedit(int line, int index,
                                                                  std::size_t position,
                                                                  const QString& preedit) const {
  return Build(line, index, position, preedit);
}

int LineLayouts::XOf(int line, std::size_t position) {
  const Piece& piece = PieceAt(line, PieceOf(line, position));
  const QTextLine textLine = piece.layout->lineAt(0);
  if (!textLine.isValid()) return piece.x;
  return piece.x + static_cast<int>(std::lround(textLine.cursorToX(piece.UnitOf(position))));
}

std::size_t LineLayouts::PositionAt(int line, int x) {
  const int count = PieceCount(line);
  const int index = count == 1 ? 0 : std::clamp(x / pieceWidth_, 0, count - 1);
  const Piece& piece = PieceAt(line, index);
  const QTextLine textLine = piece.layout->lineAt(0);
  if (!textLine.isValid()) return piece.from;
  const int unit = textLine.xToCursor(x - piece.x, QTextLine::CursorBetweenCharacters);
  return piece.PositionOf(std::clamp(unit, 0, static_cast<int>(piece.offsets.size()) - 1));
}

int LineLayouts::ContentWidth() const {
  const std::size_t longest = store_.LongestLine();
  if (longest > kLongLineBytes) {
    const std::size_t pieces = (longest + kPieceBytes - 1) / kPieceBytes;
    return static_cast<int>(std::min<std::size_t>(pieces * static_cast<std::size_t>(pieceWidth_),
                                                  static_cast<std::size_t>(1) << 30));
  }
  return std::max(widestSeen_, static_cast<int>(longest) * averageWidth_);
}

}  // namespace toolkit
