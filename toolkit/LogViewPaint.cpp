// The log view on screen: geometry, scroll bars, painting and the caret's blinking.
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/LineLayouts.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int kMargin = 4;
// The scroll bar counts in pixels up to here, in bigger steps beyond.
constexpr std::int64_t kMostScrollSteps = std::int64_t{1} << 30;

// Coordinates far outside the view, for a QRect.
int Clipped(std::int64_t value) {
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  return static_cast<int>(std::clamp(value, -kFar, kFar));
}

}  // namespace

int TLogView::LineHeight() const { return std::max(1, QFontMetrics(font()).height()); }

// Lines that fit whole, as the text widgets of the toolkit count them.
int TLogView::PageLines() const {
  return std::max(1, (viewport()->height() - 2 * kMargin - 1) / LineHeight());
}

std::int64_t TLogView::ContentWidth() const { return layouts_->ContentWidth(); }

void TLogView::UpdateScrollBars() {
  QScrollBar* vertical = verticalScrollBar();
  const int page = PageLines();
  const LineNumber first = FirstLine();
  // More lines than an int counts: a step of the scroll bar is several lines.
  verticalRange_ = std::max<LineNumber>(0, store_.LineCount() - page);
  verticalScale_ =
      std::max<LineNumber>(1, (verticalRange_ + kMostScrollSteps - 1) / kMostScrollSteps);
  {
    const QSignalBlocker quietVertical(vertical);
    vertical->setRange(0, static_cast<int>((verticalRange_ + verticalScale_ - 1) / verticalScale_));
    vertical->setPageStep(static_cast<int>(std::max<LineNumber>(1, page / verticalScale_)));
    vertical->setSingleStep(1);
  }
  SetFirstLine(first, false);
  // The lines in sight are measured, as their paint will lay them out anyway: the extent never
  // shrinks under a line being shown. A shorter text may have moved the first of them.
  const LineNumber shown = FirstLine();
  const LineNumber last = std::min<LineNumber>(store_.LineCount(), shown + page + 1);
  for (LineNumber line = shown; line < last; ++line) layouts_->LineWidth(line);

  const std::int64_t x = ScrollX();
  QScrollBar* horizontal = horizontalScrollBar();
  const int visible = std::max(1, viewport()->width() - 2 * kMargin);
  // Room for the caret behind the widest line.
  horizontalRange_ = std::max<std::int64_t>(0, ContentWidth() + 2 - visible);
  horizontalScale_ =
      std::max<std::int64_t>(1, (horizontalRange_ + kMostScrollSteps - 1) / kMostScrollSteps);
  const QSignalBlocker quiet(horizontal);
  horizontal->setRange(
      0, static_cast<int>((horizontalRange_ + horizontalScale_ - 1) / horizontalScale_));
  horizontal->setPageStep(static_cast<int>(std::max<std::int64_t>(1, visible / horizontalScale_)));
  horizontal->setSingleStep(static_cast<int>(
      std::max<std::int64_t>(1, QFontMetrics(font()).averageCharWidth() / horizontalScale_)));
  horizontal->setValue(static_cast<int>(std::min(x, horizontalRange_) / horizontalScale_));
  viewport()->update();
}

LineNumber TLogView::FirstLine() const {
  return std::min(verticalRange_, LineNumber{verticalScrollBar()->value()} * verticalScale_);
}

void TLogView::SetFirstLine(LineNumber line, bool roundUp) {
  line = std::clamp<LineNumber>(line, 0, verticalRange_);
  const LineNumber step =
      roundUp ? (line + verticalScale_ - 1) / verticalScale_ : line / verticalScale_;
  verticalScrollBar()->setValue(static_cast<int>(step));
}

std::int64_t TLogView::ScrollX() const {
  return std::min(horizontalRange_,
                  static_cast<std::int64_t>(horizontalScrollBar()->value()) * horizontalScale_);
}

void TLogView::SetScrollX(std::int64_t x) {
  x = std::clamp<std::int64_t>(x, 0, horizontalRange_);
  horizontalScrollBar()->setValue(static_cast<int>((x + horizontalScale_ - 1) / horizontalScale_));
}

std::int64_t TLogView::CaretX() const {
  const LineNumber line = store_.LineOf(caret_);
  layouts_->KeepLine(line);
  return layouts_->XOf(line, caret_);
}

QRect TLogView::CaretRect() const { return RectAt(caret_); }

QRect TLogView::RectAt(std::size_t position) const {
  const LineNumber line = store_.LineOf(position);
  const std::int64_t x = kMargin - ScrollX() + layouts_->XOf(line, position);
  const std::int64_t y = kMargin + (line - FirstLine()) * LineHeight();
  return QRect(Clipped(x), Clipped(y), 1, LineHeight());
}

std::size_t TLogView::PositionInLineAtX(LineNumber line, std::int64_t x) const {
  return layouts_->PositionAt(line, x);
}

std::size_t TLogView::PositionAt(QPoint point) const {
  const int row = (point.y() - kMargin) / LineHeight() - (point.y() < kMargin ? 1 : 0);
  const LineNumber line = std::clamp<LineNumber>(FirstLine() + row, 0, store_.LineCount() - 1);
  const std::int64_t x = point.x() - kMargin + ScrollX();
  return PositionInLineAtX(line, std::max<std::int64_t>(0, x));
}

void TLogView::EnsureCaretVisible() {
  const LineNumber line = store_.LineOf(caret_);
  // A caret on the last line in sight may stand in the bottom margin; on the text's last line
  // the view goes to the end of its range, which shows that line whole.
  const int page = std::max(1, viewport()->height() / LineHeight());
  const LineNumber first = FirstLine();
  if (line < first) {
    SetFirstLine(line, false);
  } else if (line >= first + page) {
    SetFirstLine(line == store_.LineCount() - 1 ? verticalRange_ : line - page + 1, true);
  }
  const std::int64_t x = CaretX();
  const int visible = std::max(1, viewport()->width() - 2 * kMargin);
  // Measuring the caret's line may have widened the extent.
  if (x + 2 - visible > horizontalRange_) UpdateScrollBars();
  const std::int64_t scrollX = ScrollX();
  if (x < scrollX) {
    SetScrollX(x - visible / 4);
  } else if (x >= scrollX + visible) {
    SetScrollX(x - visible + visible / 4);
  }
}

QSize TLogView::sizeHint() const { return QSize(256, 192); }

QSize TLogView::minimumSizeHint() const {
  return QSize(2 * kMargin + 16, 2 * kMargin + LineHeight());
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TLogView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    FillOwnBackgroundWhenPlain();
  }
  if (event->type() == QEvent::FontChange) {
    layouts_->SetFont(font());
    UpdateScrollBars();
    viewport()->update();
  }
  QAbstractScrollArea::changeEvent(event);
}

void TLogView::scrollContentsBy(int, int) {
  viewport()->update();
  // The caret moved on the screen: a candidate window goes with it.
  updateMicroFocus();
}

void TLogView::FillOwnBackgroundWhenPlain() {
  const QPalette& colours = viewport()->palette();
  bool plain = true;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QBrush& brush = colours.brush(group, viewport()->backgroundRole());
    plain = plain && brush.style() == Qt::SolidPattern && brush.isOpaque();
  }
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, plain);
}

std::optional<RowImages::Look> TLogView::RowLook(QPainter& painter, const QColor& text) const {
  if (!keepRows_) return std::nullopt;
  // Rows are drawn as the device would draw them: into an image of its format, at a whole
  // number of its pixels per pixel of the view, on the view's own plain background.
  const QPaintEngine* engine = painter.paintEngine();
  const QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
  const qreal ratio = viewport()->devicePixelRatioF();
  if (ratio != std::round(ratio) || ratio < 1) return std::nullopt;
  const QBrush& background = viewport()->palette().brush(viewport()->backgroundRole());
  if (background.style() != Qt::SolidPattern || !background.isOpaque()) return std::nullopt;
  RowImages::Look look;
  look.format = static_cast<const QImage*>(device)->format();
  look.width = viewport()->width();
  look.height = LineHeight();
  look.pixelRatio = ratio;
  look.text = text;
  look.background = background.color();
  return look;
}

void TLogView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const QColor textColour = colours.color(QPalette::Text);
  painter.setPen(textColour);
  const int lineHeight = LineHeight();
  const LineNumber first = FirstLine();
  const std::int64_t scrollX = ScrollX();
  const int width = viewport()->width();
  const QRect area = event->rect();
  const int firstRow = std::max(0, (area.top() - kMargin) / lineHeight);
  const int lastRow = (area.bottom() - kMargin) / lineHeight;
  const std::size_t selFrom = static_cast<std::size_t>(SelStart());
  const std::size_t selTo = static_cast<std::size_t>(SelEnd());
  const LineNumber caretLine = store_.LineOf(caret_);
  layouts_->KeepLine(caretLine);
  const bool drawCaret = hasFocus() && caretShown_ && isEnabled();

  QTextCharFormat selected;
  selected.setBackground(
      colours.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
  selected.setForeground(
      colours.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));

  // Found matches: the search's own highlight colours, under the selection.
  QTextCharFormat found;
  found.setBackground(QColor(255, 225, 90));
  found.setForeground(QColor(Qt::black));

  struct Row {
    LineNumber line = 0;
    int y = 0;
    int from = 0;  // the pieces in sight
    MatchRanges matches;
    std::vector<RowImages::Placed> pieces;
    // Nothing on the row but its text: no match, no selection, no pre-edit string.
    bool plain = false;
    const QImage* band = nullptr;
  };
  std::vector<Row> rows;
  for (int rowIndex = firstRow; rowIndex <= lastRow; ++rowIndex) {
    Row& row = rows.emplace_back();
    row.line = first + rowIndex;
    if (row.line >= store_.LineCount()) {
      rows.pop_back();
      break;
    }
    row.y = kMargin + rowIndex * lineHeight;
    const auto [from, to] = layouts_->PiecesBetween(row.line, scrollX, scrollX + width);
    row.from = from;
    for (int index = from; index < to; ++index) {
      LineLayouts::PiecePtr piece = layouts_->PieceAt(row.line, index);
      const qreal x = static_cast<qreal>(kMargin - scrollX) + piece->X();
      row.pieces.push_back({std::move(piece), x});
    }
    if (matchSource_ && !row.pieces.empty()) {
      row.matches = matchSource_(row.pieces.front().piece->from, row.pieces.back().piece->to);
    }
    const bool touchesSelection = selFrom < selTo && selTo > store_.LineStart(row.line) &&
                                  selFrom <= store_.LineEnd(row.line);
    row.plain =
        row.matches.empty() && !touchesSelection && !(row.line == caretLine && !preedit_.isEmpty());
  }

  // Rows are copied only when every row in sight keeps its ink in its band: the rows drawn
  // anew then paint over nothing of the copied ones.
  const std::optional<RowImages::Look> look = RowLook(painter, textColour);
  bool copies = look.has_value();
  for (Row& row : rows) {
    if (!copies) break;
    row.band = rowImages_.Row(row.line, row.pieces, *look);
    copies = row.band != nullptr;
  }
  if (copies) {
    const int rowsInSight = (viewport()->height() - 1 - kMargin) / lineHeight + 1;
    rowImages_.KeepOnly(first, first + rowsInSight);
  } else {
    for (Row& row : rows) row.band = nullptr;
  }

  if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
    QRegion background = event->region();
    for (const Row& row : rows) {
      if (row.plain && row.band != nullptr) background -= QRect(0, row.y, width, lineHeight);
    }
    const QBrush& brush = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect& rect : background) painter.fillRect(rect, brush);
  }
  for (const Row& row : rows) {
    const bool copied = row.plain && row.band != nullptr;
    if (copied) painter.drawImage(QPoint(0, row.y), *row.band);
    const int y = row.y;
    const LineNumber line = row.line;
    for (std::size_t i = 0; i < row.pieces.size(); ++i) {
      const int index = row.from + static_cast<int>(i);
      const LineLayouts::Piece* piece = row.pieces[i].piece.get();
      std::unique_ptr<LineLayouts::Piece> withPreedit;
      const bool caretHere = line == caretLine && caret_ >= piece->from && caret_ <= piece->to &&
                             layouts_->PieceOf(line, caret_) == index;
      if (caretHere && !preedit_.isEmpty()) {
        withPreedit = layouts_->PieceWithPreedit(line, index, caret_, preedit_);
        piece = withPreedit.get();
      }
      const QPointF origin(static_cast<qreal>(kMargin - scrollX) + piece->X(), y);
      if (!copied) {
        QList<QTextLayout::FormatRange> selections;
        for (const auto& [matchFrom, matchTo] : row.matches) {
          if (matchFrom >= piece->to || matchTo <= piece->from) continue;
          const int a = piece->UnitOf(std::max(matchFrom, piece->from));
          const int b = piece->UnitOf(std::min(matchTo, piece->to));
          selections.append({a, b - a, found});
        }
        if (selFrom < selTo && selFrom < piece->to && selTo > piece->from) {
          const int a = piece->UnitOf(std::max(selFrom, piece->from));
          const int b = piece->UnitOf(std::min(selTo, piece->to));
          selections.append({a, b - a, selected});
        }
        piece->layout->draw(&painter, origin, selections);
        // A selected line break shows as a blank behind the line.
        if (index + 1 == PieceCount(line) && selFrom <= store_.LineEnd(line) &&
            selTo > store_.LineEnd(line)) {
          const QTextLine textLine = piece->layout->lineAt(0);
          const qreal end = textLine.isValid() ? textLine.naturalTextWidth() : 0;
          painter.fillRect(
              QRectF(origin.x() + end, y, QFontMetrics(font()).averageCharWidth(), lineHeight),
              selected.background());
        }
      }
      if (caretHere && drawCaret) {
        int unit = piece->UnitOf(caret_);
        if (!preedit_.isEmpty()) unit += static_cast<int>(preeditCursor_);
        piece->layout->drawCursor(&painter, origin, unit, 1);
      }
    }
  }
  WidenWhenLinesWereWider();
}

int TLogView::PieceCount(LineNumber line) const { return layouts_->PieceCount(line); }

void TLogView::WidenWhenLinesWereWider() {
  // A line laid out for the first time may be wider than the extent estimated from its bytes.
  const int visible = std::max(1, viewport()->width() - 2 * kMargin);
  if (ContentWidth() + 2 - visible > horizontalRange_) {
    QMetaObject::invokeMethod(
        this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
  }
}

void TLogView::focusInEvent(QFocusEvent* event) {
  RestartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void TLogView::focusOutEvent(QFocusEvent* event) {
  blink_.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void TLogView::RestartBlink() {
  caretShown_ = true;
  const int period = QApplication::cursorFlashTime() / 2;
  if (hasFocus() && period > 0) {
    blink_.start(period, this);
  } else {
    blink_.stop();
  }
  viewport()->update();
}

}  // namespace toolkit
