#include "toolkit/LogViewAccessible.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

#include "platform/CodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// Up to this size the whole text is also the view's value.
constexpr std::size_t kValueLimit = 1024 * 1024;

QAccessibleInterface* CreateFor(const QString&, QObject* object) {
  if (auto* view = qobject_cast<TLogView*>(object)) return new LogViewAccessible(view);
  return nullptr;
}

int UnitsOf(const std::string& bytes) {
  return static_cast<int>(platform::AnsiToUtf16(bytes).size());
}

}  // namespace

LogViewAccessible::LogViewAccessible(TLogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void LogViewAccessible::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(&CreateFor);
    return true;
  }();
  (void)installed;
}

TLogView* LogViewAccessible::View() const { return static_cast<TLogView*>(widget()); }

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.readOnly = false;
  state.selectableText = true;
  state.focusable = true;
  return state;
}

QString LogViewAccessible::text(QAccessible::Text type) const {
  if (type == QAccessible::Value) {
    if (View()->StoredSize() > kValueLimit) return QString();
    return text(0, characterCount());
  }
  return QAccessibleWidget::text(type);
}

void LogViewAccessible::Refresh() const {
  const TLogView* view = View();
  const std::size_t changed = view->TakeAccessibleChangedFrom();
  const auto lines = static_cast<std::size_t>(view->StoredLineCount());
  if (changed == TLogView::kNothingChanged && unitsBefore_.size() == lines) return;
  // Lines up to the one that holds the first change keep the units in front of them.
  std::size_t keep = 0;
  if (changed != TLogView::kNothingChanged) {
    keep = std::min(static_cast<std::size_t>(view->LineFromChar(static_cast<int>(changed))) + 1,
                    unitsBefore_.size());
  }
  // The line that holds the change is counted again, from the units in front of it.
  std::int64_t running = 0;
  if (keep > 0) {
    --keep;
    running = unitsBefore_[keep];
  }
  unitsBefore_.resize(keep);
  for (std::size_t line = keep; line < lines; ++line) {
    unitsBefore_.push_back(running);
    const int index = static_cast<int>(line);
    running += UnitsOf(view->Bytes(view->StoredLineStart(index), view->StoredLineEnd(index)));
    if (line + 1 < lines) ++running;
  }
  totalUnits_ = running;
}

int LogViewAccessible::LineOfOffset(int offset) const {
  Refresh();
  const auto it =
      std::upper_bound(unitsBefore_.begin(), unitsBefore_.end(), static_cast<std::int64_t>(offset));
  return std::max(0, static_cast<int>(it - unitsBefore_.begin()) - 1);
}

int LogViewAccessible::OffsetOf(std::size_t position) const {
  Refresh();
  const TLogView* view = View();
  const int line = view->LineFromChar(static_cast<int>(position));
  const std::size_t start = view->StoredLineStart(line);
  const std::size_t end = std::min(position, view->StoredLineEnd(line));
  const std::int64_t offset =
      unitsBefore_[static_cast<std::size_t>(line)] + UnitsOf(view->Bytes(start, end));
  return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
}

std::size_t LogViewAccessible::PositionOf(int offset) const {
  const TLogView* view = View();
  const int line = LineOfOffset(std::max(offset, 0));
  const int local = offset - static_cast<int>(unitsBefore_[static_cast<std::size_t>(line)]);
  const std::size_t start = view->StoredLineStart(line);
  const std::string bytes = view->Bytes(start, view->StoredLineEnd(line));
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(bytes, units, offsets);
  const std::size_t unit =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(local, 0)), 0, offsets.size() - 1);
  return start + offsets[unit];
}

// ---- Text.

int LogViewAccessible::characterCount() const {
  Refresh();
  return static_cast<int>(std::min<std::int64_t>(totalUnits_, std::numeric_limits<int>::max()));
}

QString LogViewAccessible::text(int startOffset, int endOffset) const {
  const int count = characterCount();
  startOffset = std::clamp(startOffset, 0, count);
  endOffset = std::clamp(endOffset, startOffset, count);
  if (startOffset == endOffset) return QString();
  const TLogView* view = View();
  const std::string bytes = view->Bytes(PositionOf(startOffset), PositionOf(endOffset));
  QString text = ToQString(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  // An offset that falls on a line break's unit reads it as "\n".
  if (text.size() < endOffset - startOffset)
    text += QString(endOffset - startOffset - text.size(), u'\n');
  return text;
}

QString LogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  const int count = characterCount();
  *startOffset = *endOffset = -1;
  if (offset < 0 || offset > count) return QString();
  if (boundaryType == QAccessible::NoBoundary) {
    *startOffset = 0;
    *endOffset = count;
    return text(0, count);
  }
  if (offset == count && offset > 0) offset = count - 1;
  const int line = LineOfOffset(offset);
  const int lineStart = static_cast<int>(unitsBefore_[static_cast<std::size_t>(line)]);
  const int lineEnd = line + 1 < static_cast<int>(unitsBefore_.size())
                          ? static_cast<int>(unitsBefore_[static_cast<std::size_t>(line) + 1])
                          : count;
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    *startOffset = lineStart;
    *endOffset = lineEnd;
    return text(lineStart, lineEnd);
  }
  const QString lineText = text(lineStart, lineEnd);
  const int local = std::clamp(offset - lineStart, 0, static_cast<int>(lineText.size()));
  int from = local;
  int to = std::min(local + 1, static_cast<int>(lineText.size()));
  if (boundaryType == QAccessible::CharBoundary) {
    if (to < lineText.size() && lineText.at(local).isHighSurrogate()) ++to;
  } else {
    const auto type = boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(type, lineText);
    finder.setPosition(local);
    if (!finder.isAtBoundary() || local == lineText.size()) finder.toPreviousBoundary();
    from = std::max(0, static_cast<int>(finder.position()));
    finder.setPosition(local);
    to = static_cast<int>(finder.toNextBoundary());
    if (to < 0) to = static_cast<int>(lineText.size());
  }
  *startOffset = lineStart + from;
  *endOffset = lineStart + to;
  return lineText.mid(from, to - from);
}

QString LogViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  int start = 0;
  int end = 0;
  textAtOffset(offset, boundaryType, &start, &end);
  if (start <= 0) {
    *startOffset = *endOffset = -1;
    return QString();
  }
  return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString LogViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
  int start = 0;
  int end = 0;
  textAtOffset(offset, boundaryType, &start, &end);
  if (end < 0 || end >= characterCount()) {
    *startOffset = *endOffset = -1;
    return QString();
  }
  return textAtOffset(end, boundaryType, startOffset, endOffset);
}

QString LogViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = offset;
  *endOffset = offset + 1;
  return QString();
}

// ---- Caret and selection.

int LogViewAccessible::cursorPosition() const {
  return OffsetOf(static_cast<std::size_t>(View()->CaretPosition()));
}

void LogViewAccessible::setCursorPosition(int position) {
  View()->MoveCaret(PositionOf(position), false);
}

int LogViewAccessible::selectionCount() const { return View()->HasSelection() ? 1 : 0; }

void LogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !View()->HasSelection()) return;
  *startOffset = OffsetOf(static_cast<std::size_t>(View()->SelStart()));
  *endOffset = OffsetOf(static_cast<std::size_t>(View()->SelEnd()));
}

void LogViewAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) View()->SetSel(-1, 0);
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  View()->SetSel(static_cast<int>(PositionOf(startOffset)),
                 static_cast<int>(PositionOf(endOffset)));
}

QRect LogViewAccessible::characterRect(int offset) const {
  TLogView* view = View();
  const QRect rect = view->RectAt(PositionOf(offset));
  const QPoint topLeft = view->viewport()->mapToGlobal(rect.topLeft());
  return QRect(topLeft, QSize(std::max(1, view->fontMetrics().averageCharWidth()), rect.height()));
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const {
  TLogView* view = View();
  const QPoint local = view->viewport()->mapFromGlobal(point);
  if (!view->viewport()->rect().contains(local)) return -1;
  return OffsetOf(view->PositionAt(local));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int) {
  TLogView* view = View();
  view->ScrollLineToTop(view->LineFromChar(static_cast<int>(PositionOf(startIndex))));
}

// ---- Editing.

void LogViewAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void LogViewAccessible::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

void LogViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  TLogView* view = View();
  view->SetSel(static_cast<int>(PositionOf(startOffset)), static_cast<int>(PositionOf(endOffset)));
  view->InsertText(ToAnsi(text));
}

}  // namespace toolkit
