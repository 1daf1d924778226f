/*
 * Lets assistive technology read, select and edit the log view through Qt's accessibility
 * interfaces, whose offsets count UTF-16 units with one unit per line break, while the view counts
 * bytes. The widths of the lines in units are built on first use and shared by the two
 * conversions, OffsetOf and PositionOf, on which the queries, caret and selection calls and edits
 * rest. A change of the text first brings these widths up to date and only then is announced,
 * since the announced offset is worked out from them. Edits and selections are handed to the
 * view's own commands after conversion to bytes.
 */
#include "toolkit/LogViewAccessible.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

#include "platform/CodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/LogView.h"
#include "toolkit/OutgoingText.h"

namespace toolkit {
namespace {

// Up to this size the whole text is also the view's value.
constexpr std::size_t kValueLimit = 1024 * 1024;

// Qt asks each installed factory in turn, so a null result leaves other objects to the next one.
// The cast also accepts classes derived from TLogView, and Qt's interface cache owns what is
// returned.
QAccessibleInterface* CreateFor(const QString&, QObject* object) {
  if (auto* view = qobject_cast<TLogView*>(object)) return new LogViewAccessible(view);
  return nullptr;
}

// Sums of widths are 64 bits wide but Qt's offsets are int: a negative value becomes 0, and one
// above 2,147,483,647 becomes that number instead of wrapping.
int Clamped(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// Bytes as a screen reader gets them: as the clipboard gets them (every break one "\n"), at most
// `most` units, a surrogate pair never cut.
QString Shown(std::string_view bytes, int most) {
  QString text = ToOutgoingText(bytes);
  // The unit at `most - 1` would be the last one kept; if it opens a pair, its other half falls
  // behind the cut, so both go. With `most` 4 and a pair in units 3 and 4, three units remain.
  // `most` must be at least 1.
  if (text.size() > most) text.truncate(text.at(most - 1).isHighSurrogate() ? most - 1 : most);
  return text;
}

}  // namespace

LogViewAccessible::LogViewAccessible(TLogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText), text_(view->StoredText()) {
  // The lambdas hold `this`, but the connections end by themselves only with the view, not with
  // this object. Both handles are therefore kept for the destructor to disconnect.
  changed_ = QObject::connect(view, &TLogView::TextChanged,
                              [this](std::size_t from, std::size_t removed, std::size_t inserted,
                                     const std::string& removedHead) {
                                OnTextChanged(from, removed, inserted, removedHead);
                              });
  caretMoved_ = QObject::connect(view, &TLogView::CaretMoved, [this] { OnCaretMoved(); });
}

LogViewAccessible::~LogViewAccessible() {
  // Without this a later signal would call into a destroyed object. If the view went first, the
  // connection is already gone and the call does nothing.
  QObject::disconnect(changed_);
  QObject::disconnect(caretMoved_);
}

void LogViewAccessible::Install() {
  // The initialiser of a function's static runs once, so repeated calls to Install add no second
  // factory.
  static const bool installed = [] {
    QAccessible::installFactory(&CreateFor);
    return true;
  }();
  (void)installed;
}

// The static cast relies on the constructor accepting nothing but a TLogView.
TLogView* LogViewAccessible::View() const { return static_cast<TLogView*>(widget()); }

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast to the exact interface must come before the conversion to void*: with several base
  // classes the address of that part can differ from `this`, and the caller casts the void*
  // straight back to the interface.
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
    // The limit is compared with bytes, before anything is decoded. A bigger text gives an empty
    // value, but its ranges can still be read through the text interface.
    if (text_.Size() > kValueLimit) return QString();
    return text(0, characterCount());
  }
  return QAccessibleWidget::text(type);
}

// ---- Units of the lines.

std::uint32_t LogViewAccessible::WidthOf(LineNumber line) const {
  const std::size_t start = text_.LineStart(line);
  const std::size_t end = text_.LineEnd(line);
  std::string_view bytes = text_.View(start, end);
  // View may return fewer bytes than asked for; then the line is copied out whole. The added 1
  // stands for the break, so "abc" has width 4. The last line gets it too, which characterCount
  // takes off again.
  if (bytes.size() == end - start)
    return static_cast<std::uint32_t>(platform::Utf16Length(bytes) + 1);
  return static_cast<std::uint32_t>(platform::Utf16Length(text_.Copy(start, end)) + 1);
}

void LogViewAccessible::AppendWidths(LineNumber first, LineNumber end,
                                     std::vector<std::uint32_t>& widths) const {
  // Lines are looked at a run at a time: in a run of ASCII (the common log) a byte is a unit, so
  // a line's width is its length, and nothing is decoded.
  constexpr LineNumber kRun = 256;
  for (LineNumber from = first; from < end; from += kRun) {
    const LineNumber to = std::min(end, from + kRun);
    const std::size_t runStart = text_.LineStart(from);
    const std::size_t runEnd = text_.LineEndWithBreak(to - 1);
    const std::string_view run = text_.View(runStart, runEnd);
    // The length is checked first because a view shorter than the run could not be indexed up to
    // its end. Such a run, or one with other than ASCII bytes, is measured line by line through
    // WidthOf, which must agree with the quick way below.
    const bool ascii = run.size() == runEnd - runStart && platform::IsAscii(run);
    if (!ascii) {
      for (LineNumber line = from; line < to; ++line) widths.push_back(WidthOf(line));
      continue;
    }
    // The break in front of each next line is read from the run itself: an LF with a CR before
    // it is one break of two bytes, as the store reads it (no byte of ASCII is a second byte).
    const LineNumber last = text_.LineCount() - 1;
    std::size_t start = runStart;
    for (LineNumber line = from; line < to; ++line) {
      const std::size_t next = line + 1 < to ? text_.LineStart(line + 1) : runEnd;
      std::size_t lineEnd = next;
      if (line < last) {
        --lineEnd;
        if (lineEnd > start && run[lineEnd - runStart] == '\n' &&
            run[lineEnd - 1 - runStart] == '\r') {
          --lineEnd;
        }
      }
      widths.push_back(static_cast<std::uint32_t>(lineEnd - start + 1));
      start = next;
    }
  }
}

CountedLineUnits& LogViewAccessible::Units() const {
  if (!units_) {
    units_.emplace([this](LineNumber first, LineNumber end,
                          std::vector<std::uint32_t>& widths) { AppendWidths(first, end, widths); },
                   [this] { return text_.LineCount(); });
    // Remembered because OnTextChanged runs when the store already holds the new text, and it
    // still needs the number of lines these widths were made for.
    linesCounted_ = text_.LineCount();
  }
  return *units_;
}

std::u16string LogViewAccessible::LineUnitsOf(LineNumber line) const {
  return platform::AnsiToUtf16(text_.Copy(text_.LineStart(line), text_.LineEnd(line)));
}

std::size_t LogViewAccessible::SettledFrom(std::size_t position) const {
  // Under Shift-JIS the bytes behind a change may pair anew up to the first byte that can be no
  // lead byte, and a break there may have come or gone.
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return position;
  const std::size_t size = text_.Size();
  while (position < size) {
    const std::string bytes = text_.Copy(position, std::min(size, position + 64));
    for (const char byte : bytes) {
      ++position;
      // The byte that ends the search is itself included. From position 10, with a lead byte at 10
      // and none at 11, the result is 12.
      if (!platform::IsLeadByte(static_cast<unsigned char>(byte))) return position;
    }
  }
  return size;
}

void LogViewAccessible::OnTextChanged(std::size_t from, std::size_t removed, std::size_t inserted,
                                      const std::string& removedHead) {
  if (!QAccessible::isActive()) {
    // With nobody listening the widths are not kept up. They must go, as they describe the old
    // text; Units builds them anew at the next question.
    units_.reset();
    return;
  }
  TLogView* view = View();
  if (units_) {
    // Lines in front of the line before the change and lines that start behind it are as they
    // were; the lines between are counted again, or left to be counted when asked for.
    const LineNumber oldLines = linesCounted_;
    const LineNumber newLines = text_.LineCount();
    // The byte before the change decides, since a break there can change too: an LF inserted right
    // behind a lone CR joins it into one break, which belongs to the line before.
    const LineNumber first = text_.LineOf(from > 0 ? from - 1 : 0);
    const LineNumber behind = newLines - 1 - text_.LineOf(SettledFrom(from + inserted));
    const LineNumber oldEnd = oldLines - behind;
    const LineNumber newEnd = newLines - behind;
    // Ranges that would end before they start cannot describe an exchange of lines, so everything
    // is counted afresh, and Units then sets the line count as well.
    if (first > oldEnd || first > newEnd || oldLines == 0) {
      units_.reset();
    } else {
      units_->Changed(first, oldEnd, newEnd);
      linesCounted_ = newLines;
    }
  }
  // Has to follow the adjustment of the widths above. One offset serves both events, because the
  // bytes in front of `from` are the same before and after the change.
  const int offset = OffsetOf(from);
  if (removed > 0) {
    // The removed bytes have left the store by now, so their beginning comes with the signal. A
    // replacement is told as a removal followed by an insertion at the same place.
    QAccessibleTextRemoveEvent event(view, offset, Shown(removedHead, kAnnouncedUnits));
    QAccessible::updateAccessibility(&event);
  }
  if (inserted > 0) {
    // Bounds the copying and decoding, so that loading a huge text costs no more here than a small
    // one.
    const std::size_t head = std::min(inserted, TLogView::kRemovedHeadBytes);
    QAccessibleTextInsertEvent event(view, offset,
                                     Shown(text_.Copy(from, from + head), kAnnouncedUnits));
    QAccessible::updateAccessibility(&event);
  }
}

void LogViewAccessible::OnCaretMoved() {
  if (!QAccessible::isActive()) return;
  TLogView* view = View();
  const auto caret = static_cast<std::size_t>(view->CaretPosition());
  const auto anchor = static_cast<std::size_t>(view->AnchorPosition());
  QAccessibleTextCursorEvent cursor(view, OffsetOf(caret));
  QAccessible::updateAccessibility(&cursor);
  // The caret may stand before the anchor, whereas the event wants the lower end first.
  if (caret != anchor) {
    QAccessibleTextSelectionEvent selection(view, OffsetOf(std::min(caret, anchor)),
                                            OffsetOf(std::max(caret, anchor)));
    QAccessible::updateAccessibility(&selection);
  }
}

int LogViewAccessible::OffsetOf(std::size_t position) const {
  CountedLineUnits& units = Units();
  position = std::min(position, text_.Size());
  const LineNumber line = text_.LineOf(position);
  const std::size_t start = text_.LineStart(line);
  const std::size_t end = std::min(position, text_.LineEnd(line));
  return Clamped(units.Before(line) +
                 static_cast<std::int64_t>(platform::Utf16Length(text_.Copy(start, end))));
}

std::size_t LogViewAccessible::PositionOf(int offset) const {
  CountedLineUnits& units = Units();
  const LineNumber line = units.LineAt(std::max(offset, 0));
  const std::int64_t local = std::max<std::int64_t>(offset - units.Before(line), 0);
  const std::size_t start = text_.LineStart(line);
  const std::string bytes = text_.Copy(start, text_.LineEnd(line));
  std::u16string decoded;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(bytes, decoded, offsets);
  // An offset on the line's break, or beyond it, takes the last entry of the table instead of
  // reading past it.
  const auto unit = static_cast<std::size_t>(
      std::min<std::int64_t>(local, static_cast<std::int64_t>(offsets.size()) - 1));
  return start + offsets[unit];
}

// ---- Text.

int LogViewAccessible::characterCount() const {
  // Every line but the last has its break in its width.
  return Clamped(Units().Total() - 1);
}

QString LogViewAccessible::text(int startOffset, int endOffset) const {
  const int count = characterCount();
  startOffset = std::clamp(startOffset, 0, count);
  // An end before the start is raised to the start, which gives an empty text.
  endOffset = std::clamp(endOffset, startOffset, count);
  CountedLineUnits& units = Units();
  QString text;
  text.reserve(endOffset - startOffset);
  // Line by line, each break one "\n".
  LineNumber line = units.LineAt(startOffset);
  std::int64_t lineStart = units.Before(line);
  for (std::int64_t at = startOffset; at < endOffset; ++line) {
    const std::int64_t width = units.Width(line);
    const std::int64_t content = width - 1;
    const std::int64_t from = at - lineStart;
    const std::int64_t to = std::min<std::int64_t>(endOffset - lineStart, content);
    if (from < to) {
      const std::u16string decoded = LineUnitsOf(line);
      text +=
          QStringView(decoded).mid(static_cast<qsizetype>(from), static_cast<qsizetype>(to - from));
    }
    if (endOffset - lineStart > content) text += u'\n';
    lineStart += width;
    at = lineStart;
  }
  return text;
}

QString LogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  const int count = characterCount();
  *startOffset = *endOffset = -1;
  // The ends stay at -1 here, which textBeforeOffset and textAfterOffset read as a sign that there
  // is no unit.
  if (offset < 0 || offset > count) return QString();
  if (boundaryType == QAccessible::NoBoundary) {
    *startOffset = 0;
    *endOffset = count;
    return text(0, count);
  }
  // Behind the last character there is nothing to read, so the end of the text stands for that
  // character. In an empty text the offset stays 0.
  if (offset == count && offset > 0) offset = count - 1;
  CountedLineUnits& units = Units();
  const LineNumber line = units.LineAt(offset);
  const int lineStart = Clamped(units.Before(line));
  // The start of the next line puts this line's break into its range. The last line has a width
  // with a break but no break in the text, hence the limit to `count`.
  const int lineEnd = std::min(Clamped(units.Before(line + 1)), count);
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
    // A character outside the basic plane takes two units, and both are returned.
    if (to < lineText.size() && lineText.at(local).isHighSurrogate()) ++to;
  } else {
    const auto type = boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                : QTextBoundaryFinder::Sentence;
    // The finder sees a single line, so words and sentences end at the line's edges.
    QTextBoundaryFinder finder(type, lineText);
    finder.setPosition(local);
    // Inside a unit the finder goes back to its start; on a boundary it stays, since the unit
    // begins there. In "foo bar" local 5 goes back to 4, and the next boundary is 7, giving "bar".
    if (!finder.isAtBoundary() || local == lineText.size()) finder.toPreviousBoundary();
    from = std::max(0, static_cast<int>(finder.position()));
    // The step back may have moved the finder; the end is sought from the offset itself.
    finder.setPosition(local);
    to = static_cast<int>(finder.toNextBoundary());
    // The finder answers -1 when no boundary is left, and the unit then reaches to the end of the
    // line.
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
  // Covers both an invalid offset, which leaves -1, and a unit that starts the text and has none
  // before it. Otherwise the character just before `start` picks the previous unit.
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
  // The end of a unit is where the next one begins; a negative end means the offset was invalid.
  if (end < 0 || end >= characterCount()) {
    *startOffset = *endOffset = -1;
    return QString();
  }
  return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// No formatting is reported, and each answer covers a single unit.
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
  // The view has at most one selection, with index 0. For another index, or without a selection,
  // both ends stay 0.
  if (selectionIndex != 0 || !View()->HasSelection()) return;
  *startOffset = OffsetOf(static_cast<std::size_t>(View()->SelStart()));
  *endOffset = OffsetOf(static_cast<std::size_t>(View()->SelEnd()));
}

void LogViewAccessible::addSelection(int startOffset, int endOffset) {
  // There is no second selection to add, so the new range takes the place of the present one.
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
  // RectAt describes a caret, not a character, so the average character width stands in for the
  // width, at least 1 pixel. Only the corner needs mapping to the screen.
  return QRect(topLeft, QSize(std::max(1, view->fontMetrics().averageCharWidth()), rect.height()));
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const {
  TLogView* view = View();
  const QPoint local = view->viewport()->mapFromGlobal(point);
  // The point arrives in screen coordinates. Outside the viewport no text is shown, and -1 says so
  // before PositionAt is asked.
  if (!view->viewport()->rect().contains(local)) return -1;
  return OffsetOf(view->PositionAt(local));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int) {
  TLogView* view = View();
  // Only the start of the substring counts: its line becomes the first visible one, as far down as
  // the view can scroll.
  view->ScrollLineToTop(view->LineFromChar(static_cast<int>(PositionOf(startIndex))));
}

// ---- Editing.

void LogViewAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void LogViewAccessible::insertText(int offset, const QString& text) {
  // With both ends alike SetSel leaves no selection, so nothing is replaced and the text goes in
  // at the caret.
  replaceText(offset, offset, text);
}

void LogViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  TLogView* view = View();
  // Both offsets are turned into positions while the old text is still in place. The range is then
  // replaced through the selection, as if the user had typed over it, so the view converts line
  // breaks itself.
  view->SetSel(static_cast<int>(PositionOf(startOffset)), static_cast<int>(PositionOf(endOffset)));
  view->InsertText(ToAnsi(text));
}

}  // namespace toolkit
