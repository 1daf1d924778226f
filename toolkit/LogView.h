#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QString>
#include <QTextLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/LineLayouts.h"
#include "toolkit/RowImages.h"
#include "toolkit/core/LoadCheckpoints.h"
#include "toolkit/core/TextStore.h"

class QMenu;

namespace toolkit {

class DeferredTextMimeData;

// A multi-line text view for big texts, with the operations of an edit control. The bytes are
// held once, in the active code page, with an index of line starts; only the lines on screen
// are decoded and laid out. Lines end at CR LF, a lone CR or a lone LF, and never wrap.
// Positions are byte offsets (a CR LF break counts two); a caret never stands inside a
// character or between the CR and the LF of a break. Line indexes are zero-based.
class TLogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TLogView(QWidget* parent = nullptr);
  ~TLogView() override;

  // ---- The memo operations.

  // The whole text, lines joined by their breaks.
  std::string Text() const;

  // Replaces the whole text; it is cut at the first NUL. The caret goes to the start with
  // nothing selected and the view to the top left; the user's undo step is dropped. Throws the
  // memo's capacity error when the text cannot be held, keeping the previous text.
  void SetText(std::string_view text);

  // SetText for a text the caller hands over. When the text begins with the text received last
  // and nobody has edited the view since, only what follows is indexed and shown; the view then
  // ends exactly as a whole replacement leaves it.
  void ReplaceText(std::string text);
  void ReplaceText(platform::MappedBytes text);

  // Reads the file (shared read lock), turns its line breaks into CR LF, cuts it at its first
  // NUL and, with `stripBlanks`, drops every byte of 0x20 or less from both ends; then replaces
  // the text as ReplaceText does. The file is read in one pass that compares it with the text
  // shown: a log that grew behind the text received last costs the read, the comparison and its
  // new part. Throws EFOpenError when the file cannot be opened, and the capacity error.
  void LoadFile(const std::string& path, bool stripBlanks);

  // The memory of a text received before, for the caller to load the next text into, so that
  // a followed log does not allocate its big buffer on every reload.
  platform::MappedBytes TakeSpareBuffer();

  // Whether a replacement may keep the text received last; tests hold both ways side by side.
  void SetEndRewriteEnabled(bool enabled) { endRewriteEnabled_ = enabled; }
  // Whether a paint may copy the rows the paint before drew, where they are the same; tests
  // hold both ways side by side.
  void SetRowCopiesEnabled(bool enabled);
  bool LastReplacementRewroteEnd() const { return lastRewroteEnd_; }

  void Clear();

  // EM_GETSEL / EM_SETSEL: start of the selection; setting both ends alike leaves no selection,
  // a negative start only drops the selection, a negative end means the end of the text. The
  // caret is scrolled into sight.
  CharIndex SelStart() const;
  CharIndex SelEnd() const;
  void SetSel(CharIndex start, CharIndex end);

  // EM_LINEFROMCHAR: the line holding the character; a negative index asks for the caret's.
  LineNumber LineFromChar(CharIndex charIndex) const;

  // EM_LINEINDEX: where the line starts, or -1 when the view has no such line.
  CharIndex LineIndex(LineNumber line) const;

  // WM_VSCROLL with SB_THUMBTRACK: makes the line the first visible one, no further down than
  // the view can scroll.
  void ScrollLineToTop(LineNumber line);
  LineNumber FirstVisibleLine() const;

  // The number of lines, leaving out a final empty line after a trailing break.
  LineNumber LineCount() const;

  // One line as bytes, at most 4,096 of them, never half a character. Outside the text: "".
  std::string Line(LineNumber index) const;

  // Appends a line: at the start of the final empty line when the text is empty or ends with a
  // break (then followed by CR LF), otherwise CR LF and the line at the end. The caret ends
  // behind the inserted text and is scrolled into sight.
  void AppendLine(std::string_view line);

  // The log view never wraps; it shows both scroll bars.
  bool WordWrap() const { return false; }

  // ---- Editing as a text field: the user's commands, also for accessibility and tests.

  CharIndex CaretPosition() const { return static_cast<CharIndex>(caret_); }
  CharIndex AnchorPosition() const { return static_cast<CharIndex>(anchor_); }
  bool HasSelection() const { return caret_ != anchor_; }
  std::string SelectedText() const;

  // Puts bytes in place of the selection, as typing or pasting does; lone CR and LF become CR LF.
  void InsertText(std::string_view bytes);
  void DeleteSelection();
  void Cut();
  // Text leaves the view with "\n" breaks and comes in with CR LF ones.
  void Copy();
  void Paste();
  void SelectAll();
  // One step: undoing again puts the edit back.
  void Undo();
  bool CanUndo() const { return undo_.has_value(); }

  // The text of one line as shown, and the line count as the view knows it (a final empty line
  // included).
  QString LineText(LineNumber line) const;
  LineNumber StoredLineCount() const { return store_.LineCount(); }
  std::size_t StoredSize() const { return store_.Size(); }
  // Where the line starts and where its bytes end (before its break), in bytes.
  std::size_t StoredLineStart(LineNumber line) const { return store_.LineStart(line); }
  std::size_t StoredLineEnd(LineNumber line) const { return store_.LineEnd(line); }
  std::size_t StoredLineEndWithBreak(LineNumber line) const {
    return store_.LineEndWithBreak(line);
  }
  // The bytes of [from, to).
  std::string Bytes(std::size_t from, std::size_t to) const { return store_.Copy(from, to); }
  // The line that holds the byte position.
  LineNumber StoredLineOf(std::size_t position) const { return store_.LineOf(position); }
  // Moves the caret; `extend` keeps the anchor where it is. Up and Down go on from its column.
  void MoveCaret(std::size_t position, bool extend);
  // The rectangle of the caret, and of a caret at the position, in viewport coordinates.
  QRect CaretRect() const;
  QRect RectAt(std::size_t position) const;

  // The byte position under a viewport point.
  std::size_t PositionAt(QPoint point) const;

  // The horizontal extent of the text in pixels: the widest line measured so far.
  std::int64_t ContentWidth() const;
  // How far the view is scrolled to the right, in pixels; the scroll bar counts in bigger steps
  // when the text is wider than its int can count.
  std::int64_t ScrollX() const;
  void SetScrollX(std::int64_t x);

  // The stored text itself, read only: for a reader that follows the view's changes.
  const TextStore& StoredText() const { return store_; }
  // The bytes as they lie in the store, valid until the next change: for a reader that must not
  // copy them.
  TextPieces StoredPieces() const { return store_.Pieces(); }
  // Called before anything changes or moves the stored bytes (a load, a replacement, an edit),
  // for a reader on another thread to stop in time.
  void SetBeforeStoreChange(std::function<void()> hook) { beforeStoreChange_ = std::move(hook); }
  // Ranges painted as found matches: asked for the matches starting in [from, to) of the lines
  // in sight.
  using MatchRanges = std::vector<std::pair<std::size_t, std::size_t>>;
  void SetMatchSource(std::function<MatchRanges(std::size_t from, std::size_t to)> source) {
    matchSource_ = std::move(source);
    viewport()->update();
  }

  // The lines as laid out, for tests to look into.
  const LineLayouts& Layouts() const { return *layouts_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // How much of what a change removed is handed to listeners: a screen reader hears a change
  // by its place and its first characters, never megabytes.
  static constexpr std::size_t kRemovedHeadBytes = 16 * 1024;

 Q_SIGNALS:
  // The text changed: `removed` bytes at `from` gave way to `inserted` bytes. While an assistive
  // technology is active, `removedHead` holds the first of the removed bytes (at most
  // kRemovedHeadBytes); otherwise it is empty.
  void TextChanged(std::size_t from, std::size_t removed, std::size_t inserted,
                   const std::string& removedHead);
  // The caret or the selection moved.
  void CaretMoved();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  struct UndoStep {
    std::size_t position;
    std::string removed;
    std::size_t insertedLength;
  };

  // Text changes.
  void BeforeStoreChange() const {
    if (beforeStoreChange_) beforeStoreChange_();
  }
  void ReplaceWhole(platform::MappedBytes text, std::optional<std::size_t> lineEnds);
  bool TryKeepReceived(platform::MappedBytes& text);
  // The text is shown[0, kept) followed by `text`; `compare` looks for the text received last
  // at its start when nothing was kept. `lineEnds` counts the line ends of a whole text, when
  // the load counted them; `checkpoints` are a load's, for the next load of the file.
  void ReplaceReceived(platform::MappedBytes text, std::size_t kept, bool compare,
                       std::optional<std::size_t> lineEnds = std::nullopt,
                       LoadCheckpoints checkpoints = {});
  void ChangeBytes(std::size_t from, std::size_t to, std::string_view bytes, bool byUser);
  void AfterTextChange(std::size_t changedFrom);
  void PutCaretAndViewAtTopLeft();

  // Positions.
  std::size_t ValidPosition(std::size_t pos) const;
  // The character starts from a known one at or before pos to a little beyond pos, as offsets
  // from `from`.
  std::vector<std::uint32_t> CharacterStarts(LineNumber line, std::size_t pos,
                                             std::size_t& from) const;
  std::size_t PreviousCharacter(std::size_t pos) const;
  std::size_t StepInLine(std::size_t pos, bool forward, QTextLayout::CursorMode mode) const;
  std::size_t WordEnd(std::size_t pos) const;
  std::size_t WordStart(std::size_t pos) const;
  void SelectWordAt(std::size_t pos);
  void SelectLineAt(std::size_t pos);
  std::int64_t CaretX() const;
  std::size_t PositionInLineAtX(LineNumber line, std::int64_t x) const;
  // The pieces around the one that holds the position, laid out as one; `extra` more pieces on
  // each side.
  std::shared_ptr<const LineLayouts::Piece> SpanAround(LineNumber line, std::size_t pos,
                                                       int extra) const;

  // Geometry.
  int LineHeight() const;
  // A background of one plain colour is filled by the paint itself, around the rows it copies.
  void FillOwnBackgroundWhenPlain();
  // What the rows of this paint are drawn with, when rows may be copied from paint to paint.
  std::optional<RowImages::Look> RowLook(QPainter& painter, const QColor& text) const;
  int PageLines() const;
  void UpdateScrollBars();
  // The first line in sight, through the vertical scroll bar's steps; a step of several lines
  // takes the one at or before the line, or at or behind it with `roundUp`.
  LineNumber FirstLine() const;
  void SetFirstLine(LineNumber line, bool roundUp);
  void WidenWhenLinesWereWider();
  void EnsureCaretVisible();
  void RestartBlink();
  void ShowContextMenu(QPoint globalPos);
  bool HandleCommandKey(QKeyEvent* event);
  bool HandleMoveKey(QKeyEvent* event);
  int PieceCount(LineNumber line) const;

  // Text offered to other programs. The entries read the store until it is about to change.
  void KeepOutgoingText() noexcept;
  void OfferSelection();
  void PasteSelectionAt(QPoint point);

  // What an input method sees: the caret's line, or up to kInputMethodReach bytes on either
  // side of the caret in a long line, with the byte offset of every unit's character.
  static constexpr std::size_t kInputMethodReach = 4096;
  struct InputMethodText {
    std::size_t from = 0;
    std::u16string units;
    std::vector<std::uint32_t> offsets;
    int UnitOf(std::size_t position) const;
  };
  InputMethodText TextAroundCaret() const;

  // Accessibility and input methods.
  void NotifyCaretMoved();
  void NotifyTextChanged(std::size_t from, std::size_t removed, std::size_t inserted,
                         const std::string& removedHead);
  // The first bytes of [from, to) when a screen reader may hear of them.
  std::string RemovedHead(std::size_t from, std::size_t to) const;

  TextStore store_;
  std::function<void()> beforeStoreChange_;
  std::function<MatchRanges(std::size_t, std::size_t)> matchSource_;
  std::unique_ptr<LineLayouts> layouts_;
  RowImages rowImages_;
  bool keepRows_ = true;
  // The horizontal extent the scroll bar was set for, and the pixels of one of its steps.
  std::int64_t horizontalRange_ = 0;
  std::int64_t horizontalScale_ = 1;
  // The same for the first line in sight, in lines.
  LineNumber verticalRange_ = 0;
  LineNumber verticalScale_ = 1;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  // Up and Down keep the column the caret came from.
  std::optional<std::int64_t> desiredX_;

  // The bytes received last end at receivedSize_ in the store, as long as receivedValid_.
  std::size_t receivedSize_ = 0;
  bool receivedValid_ = true;
  // Where the load of the text received last stood between its pieces.
  LoadCheckpoints receivedCheckpoints_;
  platform::MappedBytes spare_;
  bool endRewriteEnabled_ = true;
  bool lastRewroteEnd_ = false;

  std::optional<UndoStep> undo_;
  // Consecutive typing at the end of the last edit joins it in one undo step.
  bool typing_ = false;

  // The entries this view put on the clipboard and as the primary selection, while they live.
  QPointer<DeferredTextMimeData> clipboardEntry_;
  QPointer<DeferredTextMimeData> selectionEntry_;
  QString preedit_;
  qsizetype preeditCursor_ = 0;
  bool caretShown_ = true;
  QBasicTimer blink_;
  // Mouse selection: what a double or triple click selects grows by words or lines.
  enum class SelectBy { Character, Word, Line } selectBy_ = SelectBy::Character;
  bool mouseSelecting_ = false;
  qint64 lastDoubleClick_ = 0;
  QPoint lastDoubleClickPos_;
  QBasicTimer autoScroll_;
  QPoint lastMousePos_;
};

}  // namespace toolkit
