// The log view's text: replacement, the memo operations, edits, and positions in the bytes.
#include "toolkit/LogView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/CodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/DeferredTextMimeData.h"
#include "toolkit/LineLayouts.h"
#include "toolkit/LogViewAccessible.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/core/FollowText.h"
#include "toolkit/core/ViewText.h"

namespace toolkit {
namespace {

constexpr std::size_t kLineLimit = 4096;
// From this size on, a load first gives back the memory of the rows kept for the next paint.
constexpr std::size_t kBigText = std::size_t{16} << 20;

// Whether typed or pasted text has a lone CR or LF, or a NUL, for WithCrLfBreaks to mend.
bool NeedsCrLfBreaks(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\0') return true;
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return true;
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
  }
  return false;
}

// Lone CR and LF in typed or pasted text become CR LF, as the view's own breaks are.
std::string WithCrLfBreaks(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c != '\0') {
      out += c;
    }
  }
  return out;
}

// Runs a change of the store; memory running out leaves as the memo's capacity error, the store
// holding what it had. (A length_error is a size no memory could hold.)
template <typename Change>
auto WithinMemory(Change change) {
  try {
    return change();
  } catch (const std::bad_alloc&) {
    ThrowMemoCapacityError();
  } catch (const std::length_error&) {
    ThrowMemoCapacityError();
  }
}

}  // namespace

TLogView::TLogView(QWidget* parent)
    : QAbstractScrollArea(parent), layouts_(std::make_unique<LineLayouts>(store_)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setVerticalScrollBar(new TScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new TScrollBar(Qt::Horizontal, this));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  FillOwnBackgroundWhenPlain();
  layouts_->SetFont(font());
  UpdateScrollBars();
  LogViewAccessible::Install();
}

// The clipboard outlives the view: what it was given stays readable. Readers of the bytes on
// other threads stop before they go.
TLogView::~TLogView() {
  BeforeStoreChange();
  KeepOutgoingText();
}

void TLogView::SetRowCopiesEnabled(bool enabled) {
  keepRows_ = enabled;
  viewport()->update();
}

std::string TLogView::Text() const { return store_.Copy(0, store_.Size()); }

void TLogView::SetText(std::string_view text) { ReplaceText(std::string(text)); }

void TLogView::ReplaceText(std::string text) {
  std::string_view bytes = text;
  bytes = bytes.substr(0, bytes.find('\0'));
  platform::MappedBytes held = WithinMemory([&] { return platform::MappedBytes(bytes); });
  text = std::string();
  ReplaceReceived(std::move(held), 0, true);
}

void TLogView::ReplaceText(platform::MappedBytes text) {
  if (const auto nul = std::string_view(text).find('\0'); nul != std::string_view::npos) {
    text.resize(nul);
  }
  ReplaceReceived(std::move(text), 0, true);
}

void TLogView::LoadFile(const std::string& path, bool stripBlanks) {
  BeforeStoreChange();
  // A reload of a big text holds two of them at its peak; the rows on screen are drawn again
  // after it at a small part of its cost.
  if (store_.Size() >= kBigText) rowImages_.Clear();
  const bool canKeep = endRewriteEnabled_ && receivedValid_ && receivedSize_ > 0;
  // Only a text that still starts with what was received last is compared with the file, in one
  // piece. Edits are what leave the text in blocks, and an edit of that start ends the
  // comparison, so a whole reload does not first join the blocks it replaces.
  const std::string_view shown =
      canKeep ? WithinMemory([&] { return store_.Contiguous(); }) : std::string_view();
  // A whole new text takes this one's place: the memory of its line index goes back while the
  // new text is read, and the index is made again only if the reading fails.
  FollowStep step;
  try {
    step = ReadFollowedFile(path, shown, canKeep ? receivedSize_ : 0, stripBlanks,
                            TakeSpareBuffer(), canKeep ? receivedCheckpoints_ : LoadCheckpoints(),
                            [this] { store_.DropIndex(); });
  } catch (...) {
    store_.RestoreIndex();
    throw;
  }
  ReplaceReceived(std::move(step.text), step.kept, step.compare, step.lineEnds,
                  std::move(step.checkpoints));
}

void TLogView::ReplaceReceived(platform::MappedBytes text, std::size_t kept, bool compare,
                               std::optional<std::size_t> lineEnds, LoadCheckpoints checkpoints) {
  BeforeStoreChange();
  KeepOutgoingText();
  const std::size_t oldSize = store_.Size();
  std::string removedHead;
  if (receivedValid_) removedHead = RemovedHead(receivedSize_, oldSize);
  lastRewroteEnd_ = kept > 0 || (compare && endRewriteEnabled_ && TryKeepReceived(text));
  const std::size_t changedFrom =
      !lastRewroteEnd_ ? 0 : (kept > 0 ? std::min(kept, receivedSize_) : receivedSize_);
  if (kept > 0) {
    WithinMemory([&] { store_.Splice(kept, text); });
    // The loaded bytes' memory serves the next load.
    text.clear();
    spare_ = std::move(text);
  } else if (!lastRewroteEnd_) {
    removedHead = RemovedHead(0, oldSize);
    ReplaceWhole(std::move(text), lineEnds);
  }
  receivedSize_ = store_.Size();
  receivedValid_ = true;
  receivedCheckpoints_ = std::move(checkpoints);
  undo_.reset();
  typing_ = false;
  AfterTextChange(changedFrom);
  NotifyTextChanged(changedFrom, oldSize - changedFrom, store_.Size() - changedFrom, removedHead);
  PutCaretAndViewAtTopLeft();
}

void TLogView::ReplaceWhole(platform::MappedBytes text, std::optional<std::size_t> lineEnds) {
  // The text held before is of no more use; its memory is better spent on the new one.
  spare_ = platform::MappedBytes();
  WithinMemory([&] { spare_ = store_.Assign(std::move(text), lineEnds); });
  // Kept for the next load without holding the old text's pages: a view shows one copy.
  spare_.release();
}

bool TLogView::TryKeepReceived(platform::MappedBytes& text) {
  if (!receivedValid_ || receivedSize_ == 0) return false;
  // The comparison keeps the lines of the received start.
  store_.RestoreIndex();
  return WithinMemory([&] { return store_.TryExtend(text, receivedSize_, spare_); });
}

platform::MappedBytes TLogView::TakeSpareBuffer() {
  return std::exchange(spare_, platform::MappedBytes());
}

void TLogView::Clear() { SetText({}); }

void TLogView::ChangeBytes(std::size_t from, std::size_t to, std::string_view bytes, bool byUser) {
  BeforeStoreChange();
  KeepOutgoingText();
  std::string removed = store_.Copy(from, to);
  WithinMemory([&] { store_.Replace(from, to, bytes); });
  AfterTextChange(from);
  // Heard before the undo step takes the removed bytes.
  NotifyTextChanged(from, removed.size(), bytes.size(),
                    QAccessible::isActive() ? removed.substr(0, kRemovedHeadBytes) : std::string());
  if (byUser) {
    receivedValid_ = false;
    const bool joins = typing_ && undo_ && removed.empty() && to == from &&
                       undo_->position + undo_->insertedLength == from;
    if (joins) {
      undo_->insertedLength += bytes.size();
    } else {
      // The removed bytes move into the step.
      undo_ = UndoStep{from, std::move(removed), bytes.size()};
    }
  } else if (from < receivedSize_) {
    receivedValid_ = false;
  }
}

void TLogView::AfterTextChange(std::size_t changedFrom) {
  // Lines in front of the change keep their place and their bytes, so their layouts stay; the
  // line before it goes too, in case the change met its break, unless that break ends in LF,
  // which nothing joins.
  const bool afterLf = changedFrom > 0 && store_.At(changedFrom - 1) == '\n';
  const LineNumber line = changedFrom == 0 ? 0
                          : afterLf        ? store_.LineOf(changedFrom)
                                           : store_.LineOf(changedFrom - 1);
  layouts_->ClearFrom(line, changedFrom);
  UpdateScrollBars();
  viewport()->update();
}

void TLogView::PutCaretAndViewAtTopLeft() {
  caret_ = anchor_ = 0;
  desiredX_.reset();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  NotifyCaretMoved();
  viewport()->update();
}

CharIndex TLogView::SelStart() const { return static_cast<CharIndex>(std::min(caret_, anchor_)); }

CharIndex TLogView::SelEnd() const { return static_cast<CharIndex>(std::max(caret_, anchor_)); }

void TLogView::SetSel(CharIndex start, CharIndex end) {
  if (start < 0) {
    anchor_ = caret_;
  } else {
    const std::size_t size = store_.Size();
    const std::size_t from =
        ValidPosition(std::min<std::size_t>(static_cast<std::size_t>(start), size));
    const std::size_t to =
        end < 0 ? size : ValidPosition(std::min<std::size_t>(static_cast<std::size_t>(end), size));
    anchor_ = from;
    caret_ = to;
  }
  desiredX_.reset();
  EnsureCaretVisible();
  NotifyCaretMoved();
  viewport()->update();
}

LineNumber TLogView::LineFromChar(CharIndex charIndex) const {
  const std::size_t pos =
      charIndex < 0 ? static_cast<std::size_t>(SelStart())
                    : std::min<std::size_t>(static_cast<std::size_t>(charIndex), store_.Size());
  return store_.LineOf(pos);
}

CharIndex TLogView::LineIndex(LineNumber line) const {
  if (line < 0 || line >= store_.LineCount()) return -1;
  return static_cast<CharIndex>(store_.LineStart(line));
}

void TLogView::ScrollLineToTop(LineNumber line) { SetFirstLine(line, false); }

LineNumber TLogView::FirstVisibleLine() const { return FirstLine(); }

LineNumber TLogView::LineCount() const {
  const LineNumber lines = store_.LineCount();
  return store_.LineStart(lines - 1) == store_.Size() ? lines - 1 : lines;
}

std::string TLogView::Line(LineNumber index) const {
  if (index < 0 || index >= store_.LineCount()) return {};
  const std::size_t start = store_.LineStart(index);
  const std::size_t end = store_.LineEnd(index);
  if (end - start <= kLineLimit) return store_.Copy(start, end);
  std::string head = store_.Copy(start, start + kLineLimit + 1);
  head.resize(platform::CharacterCut(head, kLineLimit));
  return head;
}

void TLogView::AppendLine(std::string_view line) {
  const std::string bytes(line.substr(0, line.find('\0')));
  const std::size_t size = store_.Size();
  std::string inserted;
  if (LineIndex(LineCount()) >= 0) {
    inserted = bytes + "\r\n";
  } else {
    inserted = "\r\n" + bytes;
  }
  ChangeBytes(size, size, inserted, false);
  caret_ = anchor_ = size + inserted.size();
  desiredX_.reset();
  EnsureCaretVisible();
  NotifyCaretMoved();
}

std::string TLogView::SelectedText() const {
  return store_.Copy(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelEnd()));
}

void TLogView::InsertText(std::string_view bytes) {
  // Text with CR LF breaks alone goes in as it is; only text to mend is copied.
  const bool mend = NeedsCrLfBreaks(bytes);
  const std::string mended = mend ? WithCrLfBreaks(bytes) : std::string();
  const std::string_view text = mend ? std::string_view(mended) : bytes;
  const auto from = static_cast<std::size_t>(SelStart());
  const auto to = static_cast<std::size_t>(SelEnd());
  if (text.empty() && from == to) return;
  ChangeBytes(from, to, text, true);
  // Under Shift-JIS the last byte inserted may pair with the byte behind it.
  caret_ = anchor_ = ValidPosition(from + text.size());
  desiredX_.reset();
  EnsureCaretVisible();
  NotifyCaretMoved();
}

void TLogView::DeleteSelection() {
  if (!HasSelection()) return;
  typing_ = false;
  InsertText({});
}

void TLogView::SelectAll() {
  anchor_ = 0;
  caret_ = store_.Size();
  desiredX_.reset();
  NotifyCaretMoved();
  viewport()->update();
}

void TLogView::Undo() {
  if (!undo_) return;
  // The step's bytes go back into the text, and the bytes they replace become the new step, so
  // that undoing the undo puts the edit back.
  const UndoStep step = std::move(*undo_);
  undo_.reset();
  typing_ = false;
  ChangeBytes(step.position, step.position + step.insertedLength, step.removed, true);
  anchor_ = ValidPosition(step.position);
  caret_ = ValidPosition(step.position + step.removed.size());
  desiredX_.reset();
  EnsureCaretVisible();
  NotifyCaretMoved();
}

void TLogView::MoveCaret(std::size_t position, bool extend) {
  caret_ = ValidPosition(std::min(position, store_.Size()));
  if (!extend) anchor_ = caret_;
  typing_ = false;
  // Up and Down set their column again after the move.
  desiredX_.reset();
  EnsureCaretVisible();
  RestartBlink();
  NotifyCaretMoved();
  viewport()->update();
}

QString TLogView::LineText(LineNumber line) const {
  if (line < 0 || line >= store_.LineCount()) return {};
  const std::string bytes = store_.Copy(store_.LineStart(line), store_.LineEnd(line));
  return QString::fromStdU16String(platform::AnsiToUtf16(bytes));
}

// ---- Positions.

std::vector<std::uint32_t> TLogView::CharacterStarts(LineNumber line, std::size_t pos,
                                                     std::size_t& from) const {
  // A piece of the line begins with a character, so decoding from there finds the rest.
  from = layouts_->PieceStartOf(line, pos);
  const std::string bytes = store_.Copy(from, std::min(store_.LineEnd(line), pos + 8));
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(bytes, units, offsets);
  return offsets;
}

std::size_t TLogView::ValidPosition(std::size_t pos) const {
  pos = std::min(pos, store_.Size());
  const LineNumber line = store_.LineOf(pos);
  const std::size_t start = store_.LineStart(line);
  const std::size_t end = store_.LineEnd(line);
  // Inside the break: at the end of the line's bytes.
  if (pos > end) return end;
  if (pos == start || pos == end) return pos;
  // Inside a character: at its start.
  std::size_t from = 0;
  const std::vector<std::uint32_t> offsets = CharacterStarts(line, pos, from);
  const auto it = std::upper_bound(offsets.begin(), offsets.end(), pos - from);
  return it == offsets.begin() ? pos : from + *(it - 1);
}

std::size_t TLogView::PreviousCharacter(std::size_t pos) const {
  if (pos == 0) return 0;
  const LineNumber line = store_.LineOf(pos);
  const std::size_t start = store_.LineStart(line);
  if (pos == start) return store_.LineEnd(line - 1);
  return ValidPosition(pos - 1);
}

// ---- Accessibility.

std::string TLogView::RemovedHead(std::size_t from, std::size_t to) const {
  // Nobody but a screen reader needs a copy of what went.
  if (!QAccessible::isActive()) return {};
  return store_.Copy(from, std::min(to, from + kRemovedHeadBytes));
}

void TLogView::NotifyTextChanged(std::size_t from, std::size_t removed, std::size_t inserted,
                                 const std::string& removedHead) {
  // The accessible object listens from when it is made; a bridge that is on needs it now.
  if (QAccessible::isActive()) QAccessible::queryAccessibleInterface(this);
  Q_EMIT TextChanged(from, removed, inserted, removedHead);
}

void TLogView::NotifyCaretMoved() {
  updateMicroFocus();
  OfferSelection();
  if (QAccessible::isActive()) QAccessible::queryAccessibleInterface(this);
  Q_EMIT CaretMoved();
}

}  // namespace toolkit
