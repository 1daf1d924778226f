// The log view's input: keys, mouse, input methods, the context menu and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "platform/CodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/DeferredTextMimeData.h"
#include "toolkit/LineLayouts.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// Decides what a double click takes as one word in SelectWordAt. Marks count, so a letter followed
// by a combining accent (e, then U+0301) stays in one word; underscores count too, so log_view is
// selected whole, while log-view ends at the hyphen.
bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// Keys that the view handles itself even where the window has a shortcut for them.
bool IsEditingShortcut(const QKeyEvent* key) {
  static const QKeySequence::StandardKey kKeys[] = {
      QKeySequence::Copy,
      QKeySequence::Cut,
      QKeySequence::Paste,
      QKeySequence::SelectAll,
      QKeySequence::Undo,
      QKeySequence::MoveToNextChar,
      QKeySequence::MoveToPreviousChar,
      QKeySequence::MoveToStartOfLine,
      QKeySequence::MoveToEndOfLine,
      QKeySequence::MoveToStartOfDocument,
      QKeySequence::MoveToEndOfDocument,
      QKeySequence::Delete,
      QKeySequence::DeleteStartOfWord,
      QKeySequence::DeleteEndOfWord,
  };
  // matches() compares against the platform's own bindings, so the keys accepted here follow the
  // desktop's conventions and not a fixed list of key codes.
  for (const auto standard : kKeys) {
    if (key->matches(standard)) return true;
  }
  // These keys are tested by code whatever their modifiers. Printable text counts only without
  // Ctrl and Alt: a plain "a" is claimed as typing, while Alt+A stays free for a menu mnemonic.
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
         key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace ||
         (!key->text().isEmpty() && key->text().at(0).isPrint() &&
          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
}

}  // namespace

// Qt sends ShortcutOverride before it tries the window's shortcuts. Accepting it makes the key
// arrive as an ordinary key press, so keyPressEvent gets it even when a menu action has the same
// binding. The key is not acted on here.
bool TLogView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEditingShortcut(key)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

// ---- Words and lines.

// A word longer than this many pieces on each side of the caret is crossed in several steps.
constexpr int kMostSpanPieces = 64;

std::shared_ptr<const LineLayouts::Piece> TLogView::SpanAround(LineNumber line, std::size_t pos,
                                                               int extra) const {
  // The bounds are the first piece and one past the last: for piece 5 and extra 1 the call passes
  // 4 and 7. Near a line's start the first bound goes below zero, so Span has to cope with bounds
  // outside the line.
  const int index = layouts_->PieceOf(line, pos);
  return layouts_->Span(line, index - extra, index + extra + 1);
}

// Moves within a line follow the layout's own cursor rules: whole graphemes, and words as the
// toolkit's text widgets skip them. At a line's end or start they cross the break. A long
// line's pieces on both sides are laid out with the caret's, so that moves cross their borders;
// a move that ends at the edge of what was laid out is tried again on more of the line.
std::size_t TLogView::StepInLine(std::size_t pos, bool forward,
                                 QTextLayout::CursorMode mode) const {
  const LineNumber line = store_.LineOf(pos);
  const std::size_t start = store_.LineStart(line);
  const std::size_t end = store_.LineEnd(line);
  if (forward && pos >= end) return store_.LineEndWithBreak(line);
  if (!forward && pos <= start) return line == 0 ? 0 : store_.LineEnd(line - 1);
  std::size_t target = pos;
  for (int extra = 1;; extra *= 2) {
    const auto span = SpanAround(line, pos, extra);
    // The layout counts UTF-16 units within the span and the store counts bytes, so each try
    // converts the position to a unit, moves, and converts the result back.
    const int unit = span->UnitOf(pos);
    const int next = forward ? span->layout->nextCursorPosition(unit, mode)
                             : span->layout->previousCursorPosition(unit, mode);
    target = span->PositionOf(next);
    // Reaching the span's edge is doubtful only while the line goes on beyond it; at the line's
    // real end or start the result stands. The pieces taken on each side double from 1 over 2, 4
    // and so on to 64, so the loop ends after at most seven tries.
    const bool atEdge =
        forward ? target == span->to && target < end : target == span->from && target > start;
    if (!atEdge || extra >= kMostSpanPieces) return target;
  }
}

std::size_t TLogView::WordEnd(std::size_t pos) const {
  return StepInLine(pos, true, QTextLayout::SkipWords);
}

std::size_t TLogView::WordStart(std::size_t pos) const {
  return StepInLine(pos, false, QTextLayout::SkipWords);
}

void TLogView::SelectWordAt(std::size_t pos) {
  const LineNumber line = store_.LineOf(pos);
  const std::size_t start = store_.LineStart(line);
  const std::size_t end = store_.LineEnd(line);
  // A word that reaches the edge of the pieces laid out may go on beyond them.
  for (int extra = 1;; extra *= 2) {
    const auto span = SpanAround(line, pos, extra);
    const QString& text = span->text;
    // The search runs outwards in UTF-16 units from the clicked one. On a character that belongs
    // to no word just that unit is selected; at the end of the line from and to stay equal and the
    // selection is empty.
    int from = span->UnitOf(pos);
    int to = from;
    const int units = static_cast<int>(text.size());
    if (from < units && IsWordCharacter(text.at(from))) {
      while (from > 0 && IsWordCharacter(text.at(from - 1))) --from;
      while (to < units && IsWordCharacter(text.at(to))) ++to;
    } else if (to < units) {
      ++to;
    }
    const bool atEdge = (from == 0 && span->from > start) || (to == units && span->to < end);
    if (!atEdge || extra >= kMostSpanPieces) {
      // The anchor is set directly and the caret is then moved with extend on, which keeps that
      // anchor. With extend off the move would give up the selection just begun.
      anchor_ = span->PositionOf(from);
      MoveCaret(span->PositionOf(to), true);
      return;
    }
  }
}

void TLogView::SelectLineAt(std::size_t pos) {
  const LineNumber line = store_.LineOf(pos);
  anchor_ = store_.LineStart(line);
  // The break is part of the selection, so deleting or copying it takes the whole line and leaves
  // no empty one behind.
  MoveCaret(store_.LineEndWithBreak(line), true);
}

// ---- Keys.

bool TLogView::HandleCommandKey(QKeyEvent* event) {
  // Handles the editing keys and returns false for a key it does not know, which lets
  // keyPressEvent go on to treat it as typed text. The order of tests matters: the word deletions
  // come before the plain Backspace and Delete tests, as the Backspace test looks at the key code
  // alone and would also catch Backspace with Ctrl.
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::Cut)) {
    Cut();
    // An editing key brings the caret into sight, also when there was nothing to do.
    EnsureCaretVisible();
  } else if (event->matches(QKeySequence::Paste)) {
    Paste();
    EnsureCaretVisible();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (event->matches(QKeySequence::Undo)) {
    Undo();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Ending the typing run first keeps the break from joining the undo step of the characters
    // typed before it.
    typing_ = false;
    InsertText("\r\n");
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    typing_ = false;
    // Without a selection anchor and caret are equal, so moving one of them turns the stretch to
    // delete into a selection for DeleteSelection. Backward deletions move the anchor and forward
    // ones the caret; an existing selection is deleted as it is.
    if (!HasSelection()) anchor_ = WordStart(caret_);
    DeleteSelection();
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    typing_ = false;
    if (!HasSelection()) caret_ = WordEnd(caret_);
    DeleteSelection();
  } else if (event->key() == Qt::Key_Backspace) {
    typing_ = false;
    if (!HasSelection()) anchor_ = PreviousCharacter(caret_);
    DeleteSelection();
    EnsureCaretVisible();
  } else if (event->matches(QKeySequence::Delete)) {
    typing_ = false;
    // At a line's end StepInLine returns the position behind the break, so Delete there removes
    // the whole break and joins the next line, never half of a "\r\n".
    if (!HasSelection()) caret_ = StepInLine(caret_, true, QTextLayout::SkipCharacters);
    DeleteSelection();
    EnsureCaretVisible();
  } else if (event->key() == Qt::Key_Escape) {
    // The view keeps Escape: it is no cancel key here.
  } else {
    return false;
  }
  RestartBlink();
  return true;
}

bool TLogView::HandleMoveKey(QKeyEvent* event) {
  // Shift extends the selection and Ctrl widens the move: by words for Left and Right, to the ends
  // of the text for Home and End. Keys outside the switch return false and are offered to
  // HandleCommandKey.
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool word = event->modifiers() & Qt::ControlModifier;
  const LineNumber line = store_.LineOf(caret_);
  std::optional<std::int64_t> keepX;
  std::size_t target = caret_;
  switch (event->key()) {
    case Qt::Key_Left:
      // A plain Left with a selection only collapses it to its start, without a further step. With
      // Ctrl the move starts from the caret instead.
      if (!extend && HasSelection() && !word) {
        target = static_cast<std::size_t>(SelStart());
      } else {
        target = word ? WordStart(caret_) : StepInLine(caret_, false, QTextLayout::SkipCharacters);
      }
      break;
    case Qt::Key_Right:
      if (!extend && HasSelection() && !word) {
        target = static_cast<std::size_t>(SelEnd());
      } else {
        target = word ? WordEnd(caret_) : StepInLine(caret_, true, QTextLayout::SkipCharacters);
      }
      break;
    case Qt::Key_Home:
      target = word ? 0 : store_.LineStart(line);
      break;
    case Qt::Key_End:
      target = word ? store_.Size() : store_.LineEnd(line);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      if (word && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Ctrl+Up and Ctrl+Down scroll without moving the caret.
        QScrollBar* bar = verticalScrollBar();
        // Returning here skips MoveCaret and leaves desiredX_ as it was, so a later Up or Down
        // still aims for the same column.
        bar->setValue(bar->value() + (event->key() == Qt::Key_Up ? -1 : 1));
        return true;
      }
      // The column aimed for is remembered across vertical moves: going from a long line over a
      // short one to another long one comes back to the first x and not to the short line's end.
      const std::int64_t x = desiredX_.value_or(CaretX());
      const int page = PageLines();
      int step = 1;
      if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) step = page;
      if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) step = -step;
      const LineNumber targetLine = std::clamp<LineNumber>(line + step, 0, store_.LineCount() - 1);
      if (std::abs(step) > 1) SetFirstLine(FirstLine() + step, step > 0);
      // A single step that cannot leave the line, Up on the first or Down on the last, goes to
      // that line's start or end. A page move clamped to the same line keeps its x.
      target = targetLine == line && std::abs(step) == 1
                   ? (step < 0 ? store_.LineStart(line) : store_.LineEnd(line))
                   : PositionInLineAtX(targetLine, x);
      keepX = x;
      break;
    }
    default:
      return false;
  }
  MoveCaret(target, extend);
  // Set after the move, and empty for horizontal moves, so the next vertical move then starts from
  // the caret's actual x.
  desiredX_ = keepX;
  return true;
}

void TLogView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    // Tab moves the focus on; it never types.
    event->ignore();
    return;
  }
  // Moves are tried first, then commands, and what neither takes is looked at as text. Return and
  // Backspace also carry text, so they must be handled before the typing branch.
  if (HandleMoveKey(event) || HandleCommandKey(event)) {
    event->accept();
    return;
  }
  const QString text = event->text();
  // A character beyond the basic plane arrives as two surrogates, and isPrint() is false for each
  // half, so they are let through explicitly.
  const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.isPrint() || c.isSurrogate();
  });
  if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // Typed characters join one undo step while they follow each other.
    const bool continuing = typing_ && !HasSelection();
    // typing_ has to be right before InsertText runs: it is false when a selection is being
    // replaced, which starts a new undo step, and is set to true afterwards so that the next
    // character can join.
    typing_ = continuing;
    InsertText(ToAnsi(text));
    typing_ = true;
    RestartBlink();
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// ---- Clipboard.

void TLogView::Copy() {
  if (!HasSelection()) return;
  // The entry gets the store and a byte range instead of the text, so copying a huge selection
  // costs nothing until someone pastes it or KeepOutgoingText makes the copy.
  auto* entry = new DeferredTextMimeData(store_, static_cast<std::size_t>(SelStart()),
                                         static_cast<std::size_t>(SelEnd()));
  clipboardEntry_ = entry;
  // The clipboard takes ownership of the entry. clipboardEntry_ merely watches it, so that
  // KeepOutgoingText can find it while it exists.
  QApplication::clipboard()->setMimeData(entry);
}

void TLogView::Cut() {
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void TLogView::OfferSelection() {
  if (!HasSelection()) return;
  QClipboard* clipboard = QApplication::clipboard();
  // Only some platforms, such as X11, have a selection clipboard; elsewhere nothing is offered.
  if (!clipboard->supportsSelection()) return;
  const auto from = static_cast<std::size_t>(SelStart());
  const auto to = static_cast<std::size_t>(SelEnd());
  // While the entry offered last still reads the text, it follows the selection: a drag costs
  // no copy and no new offer per mouse move.
  if (selectionEntry_ != nullptr && selectionEntry_->ReadsStore()) {
    selectionEntry_->SetRange(from, to);
    return;
  }
  auto* entry = new DeferredTextMimeData(store_, from, to);
  selectionEntry_ = entry;
  clipboard->setMimeData(entry, QClipboard::Selection);
}

// Cuts the entries still on offer loose from the store by handing each one its own text. It has to
// run while the store still holds the bytes of their ranges. Entries that are gone or already have
// their text are skipped.
void TLogView::KeepOutgoingText() noexcept {
  // Entries for one range share one copy: Select All and Copy hold the text once.
  std::shared_ptr<const std::string> kept;
  std::size_t keptFrom = 0;
  std::size_t keptTo = 0;
  for (DeferredTextMimeData* entry : {clipboardEntry_.data(), selectionEntry_.data()}) {
    if (entry == nullptr || !entry->ReadsStore()) continue;
    // The second entry makes a new copy only if its range differs: with both at 0 to 100 the text
    // is copied once and shared. After a failed copy kept is empty, so the second entry tries
    // again.
    if (!kept || keptFrom != entry->From() || keptTo != entry->To()) {
      keptFrom = entry->From();
      keptTo = entry->To();
      try {
        kept = std::make_shared<const std::string>(store_.Copy(keptFrom, keptTo));
      } catch (const std::bad_alloc&) {
        // Without memory for the copy the entry goes empty: it must not read the store after
        // this, and the view's destructor may not throw.
        kept.reset();
      }
    }
    entry->Keep(kept);
  }
  // The entries no longer depend on the view, so it forgets them; the next OfferSelection then
  // makes a new entry instead of changing the range of a finished one.
  clipboardEntry_ = nullptr;
  selectionEntry_ = nullptr;
}

void TLogView::PasteSelectionAt(QPoint point) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) return;
  // Read before the click drops the selection it may come from.
  const QString text = clipboard->text(QClipboard::Selection);
  // The caret goes to the click without extending, so the text is inserted there and does not
  // replace the selection. This happens even when there is nothing to paste.
  MoveCaret(PositionAt(point), false);
  if (text.isEmpty()) return;
  typing_ = false;
  InsertText(ToAnsi(text));
}

void TLogView::Paste() {
  const QString text = QApplication::clipboard()->text();
  // With no text on the clipboard the selection and the typing run stay as they are.
  if (text.isEmpty()) return;
  typing_ = false;
  InsertText(ToAnsi(text));
}

// ---- Mouse.

void TLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const std::size_t pos = PositionAt(event->position().toPoint());
  // Qt has no event for a triple click; the third press comes as an ordinary one. It counts as
  // triple when it follows the double click within the double-click interval and less than the
  // drag distance away.
  const bool triple = QDateTime::currentMSecsSinceEpoch() - lastDoubleClick_ <
                          QApplication::doubleClickInterval() &&
                      (event->position().toPoint() - lastDoubleClickPos_).manhattanLength() <
                          QApplication::startDragDistance();
  // The button's hold and the last point are kept for mouseMoveEvent and timerEvent, which extend
  // the selection by the unit chosen in selectBy_.
  mouseSelecting_ = true;
  lastMousePos_ = event->position().toPoint();
  if (triple) {
    selectBy_ = SelectBy::Line;
    SelectLineAt(pos);
  } else {
    selectBy_ = SelectBy::Character;
    MoveCaret(pos, event->modifiers() & Qt::ShiftModifier);
  }
  desiredX_.reset();
}

void TLogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Time and place are noted so that the next press can be recognised as the third click.
  lastDoubleClick_ = QDateTime::currentMSecsSinceEpoch();
  lastDoubleClickPos_ = event->position().toPoint();
  selectBy_ = SelectBy::Word;
  mouseSelecting_ = true;
  SelectWordAt(PositionAt(lastDoubleClickPos_));
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!mouseSelecting_ || !(event->buttons() & Qt::LeftButton)) return;
  lastMousePos_ = event->position().toPoint();
  const std::size_t pos = PositionAt(lastMousePos_);
  if (selectBy_ == SelectBy::Line) {
    const LineNumber line = store_.LineOf(pos);
    // The selection grows by whole lines: past the anchor it takes in the pointed line with its
    // break, before the anchor it reaches back to that line's start.
    MoveCaret(pos >= anchor_ ? store_.LineEndWithBreak(line) : store_.LineStart(line), true);
  } else if (selectBy_ == SelectBy::Word) {
    MoveCaret(pos >= anchor_ ? WordEnd(pos) : WordStart(pos), true);
  } else {
    MoveCaret(pos, true);
  }
  // Outside the view the selection keeps growing while the button is held.
  if (viewport()->rect().contains(lastMousePos_)) {
    autoScroll_.stop();
  } else if (!autoScroll_.isActive()) {
    // The timer ticks every 50 ms and scrolls from lastMousePos_, since no move events arrive
    // while the pointer rests outside the view.
    autoScroll_.start(50, this);
  }
}

void TLogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    mouseSelecting_ = false;
    autoScroll_.stop();
  } else if (event->button() == Qt::MiddleButton) {
    PasteSelectionAt(event->position().toPoint());
  }
}

void TLogView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caretShown_ = !caretShown_;
    // The caret is one pixel wide; two more on each side are repainted so that nothing drawn
    // slightly beside its rectangle is left behind.
    viewport()->update(CaretRect().adjusted(-2, 0, 2, 0));
  } else if (event->timerId() == autoScroll_.timerId()) {
    if (!mouseSelecting_) {
      autoScroll_.stop();
      return;
    }
    const QRect area = viewport()->rect();
    QScrollBar* vertical = verticalScrollBar();
    // Each tick moves one scroll bar step vertically and 20 horizontally. Both directions are
    // tested on their own, so a pointer beyond a corner scrolls diagonally.
    if (lastMousePos_.y() < area.top()) vertical->setValue(vertical->value() - 1);
    if (lastMousePos_.y() > area.bottom()) vertical->setValue(vertical->value() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    if (lastMousePos_.x() < area.left()) horizontal->setValue(horizontal->value() - 20);
    if (lastMousePos_.x() > area.right()) horizontal->setValue(horizontal->value() + 20);
    // The pointer has not moved but the text under it has, so the same point now gives a new
    // position to extend to.
    MoveCaret(PositionAt(lastMousePos_), true);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// ---- Context menu.

void TLogView::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

void TLogView::ShowContextMenu(QPoint globalPos) {
  QMenu menu(this);
  // The entries are enabled once from the state at opening; exec() then waits until the menu
  // closes.
  const bool selection = HasSelection();
  menu.addAction(tr("&Undo"), this, &TLogView::Undo)->setEnabled(CanUndo());
  menu.addSeparator();
  menu.addAction(tr("Cu&t"), this, &TLogView::Cut)->setEnabled(selection);
  menu.addAction(tr("&Copy"), this, &TLogView::Copy)->setEnabled(selection);
  // The view's own entry is never empty, and converting it just to look would cost its size.
  const QMimeData* offered = QApplication::clipboard()->mimeData();
  const bool pastable =
      offered != nullptr && offered->hasText() &&
      (dynamic_cast<const DeferredTextMimeData*>(offered) != nullptr || !offered->text().isEmpty());
  menu.addAction(tr("&Paste"), this, &TLogView::Paste)->setEnabled(pastable);
  menu.addAction(tr("Delete"), this, &TLogView::DeleteSelection)->setEnabled(selection);
  menu.addSeparator();
  menu.addAction(tr("Select &All"), this, &TLogView::SelectAll)->setEnabled(store_.Size() > 0);
  menu.exec(globalPos);
}

// ---- Input methods.

TLogView::InputMethodText TLogView::TextAroundCaret() const {
  const LineNumber line = store_.LineOf(caret_);
  InputMethodText around;
  around.from = store_.LineStart(line);
  std::size_t to = store_.LineEnd(line);
  // An input method asks after every move: a long line is offered only around the caret.
  if (caret_ - around.from > kInputMethodReach) {
    around.from = ValidPosition(caret_ - kInputMethodReach);
  }
  if (to - caret_ > kInputMethodReach) to = ValidPosition(caret_ + kInputMethodReach);
  // offsets gives the byte offset of each unit from around.from and, as its users need, one more
  // entry for the end, so that a position behind the last unit can be converted too.
  platform::AnsiToUtf16WithOffsets(store_.Copy(around.from, to), around.units, around.offsets);
  return around;
}

int TLogView::InputMethodText::UnitOf(std::size_t position) const {
  // Finds the first unit that starts at or after the position. For characters of 1, 2 and 1 bytes
  // the offsets are 0, 1, 3, 4, and a position 3 bytes behind from gives unit 2. The position must
  // not lie before from, as the unsigned difference would wrap.
  const auto it = std::lower_bound(offsets.begin(), offsets.end(), position - from);
  return static_cast<int>(it - offsets.begin());
}

void TLogView::inputMethodEvent(QInputMethodEvent* event) {
  // An event that merely updates the composition skips this block and leaves the text and the
  // selection alone.
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    typing_ = false;
    if (event->replacementStart() != 0 || event->replacementLength() > 0) {
      // The commit replaces a range counted in units of the surrounding text from the caret.
      const InputMethodText around = TextAroundCaret();
      const int units = static_cast<int>(around.units.size());
      // With the caret at unit 5, a start of -2 and a length of 3, units 3 to 6 are replaced.
      // Clamping holds both ends inside the surrounding text, so a range reaching beyond it is cut
      // short.
      const int first = std::clamp(around.UnitOf(caret_) + event->replacementStart(), 0, units);
      const int last = std::clamp(first + event->replacementLength(), first, units);
      // Anchor and caret are put around the range, in bytes again, so that InsertText finds it as
      // the selection. last may equal the number of units, which reads the extra end entry of
      // offsets.
      anchor_ = around.from + around.offsets[static_cast<std::size_t>(first)];
      caret_ = around.from + around.offsets[static_cast<std::size_t>(last)];
    }
    InsertText(ToAnsi(event->commitString()));
  }
  // The pre-edit text is never put into the store; it is kept here for painting alone, and an
  // event without one clears it. Its cursor stands at the end unless an attribute places it.
  preedit_ = event->preeditString();
  preeditCursor_ = preedit_.size();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) preeditCursor_ = attribute.start;
  }
  // Only the caret's line shows the pre-edit text.
  layouts_->ClearLine(store_.LineOf(caret_));
  viewport()->update();
  updateMicroFocus();
  event->accept();
}

QVariant TLogView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      // CaretRect() counts from the viewport, while the query expects the widget's own
      // coordinates.
      return CaretRect().translated(viewport()->pos());
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      // Cursor, anchor and surrounding text all come from TextAroundCaret, so their unit counts
      // share one origin. Changing the window for one of them alone would make the input method
      // replace the wrong characters.
      return TextAroundCaret().UnitOf(caret_);
    case Qt::ImAnchorPosition: {
      const InputMethodText around = TextAroundCaret();
      const std::size_t to = around.from + around.offsets.back();
      // The anchor may lie lines away from the caret; it is then reported at the nearer end of the
      // surrounding text, which also keeps UnitOf from seeing a position before from.
      return around.UnitOf(std::clamp(anchor_, around.from, to));
    }
    case Qt::ImSurroundingText: {
      const InputMethodText around = TextAroundCaret();
      // fromUtf16 copies the units, which is needed as around ends with this block.
      return QString::fromUtf16(around.units.data(), static_cast<qsizetype>(around.units.size()));
    }
    case Qt::ImCurrentSelection:
      return ToQString(SelectedText());
    case Qt::ImMaximumTextLength:
      return QVariant();
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace toolkit
