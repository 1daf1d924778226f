#include "toolkit/Memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileReading.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/ScrollBar.h"
#include "toolkit/core/ViewText.h"

namespace toolkit {
namespace {

constexpr std::size_t kLineLimit = 4096;

// Positions in a text document are ints, and the document keeps one more position than
// characters.
constexpr qsizetype kMaxCharacters = std::numeric_limits<int>::max() - 1;

[[noreturn]] void ThrowCapacityError() { ThrowMemoCapacityError(); }

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The byte text as the document takes it. CR LF, CR and LF become block breaks when inserted;
// characters that the document would also read as a break or a frame mark do not come from a
// text's line breaks, so they show as replacement characters.
QString DocumentText(std::string_view ansi) {
  QString text = ToQString(UpToNul(ansi));
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1) {
      c = QChar::ReplacementCharacter;
    }
  }
  return text;
}

// The text area's updates stay off while the text is replaced and come back however the
// replacement ends. Only the text area: turning the memo's own updates back on would repaint
// all of it, frame and scroll bars included, which repaint what changes by themselves.
class UpdatesOff {
 public:
  explicit UpdatesOff(QWidget* widget) : widget_(widget), wasOn_(widget->updatesEnabled()) {
    widget_->setUpdatesEnabled(false);
  }
  ~UpdatesOff() { widget_->setUpdatesEnabled(wasOn_); }
  UpdatesOff(const UpdatesOff&) = delete;
  UpdatesOff& operator=(const UpdatesOff&) = delete;

 private:
  QWidget* widget_;
  bool wasOn_;
};

// Where the last line of a byte text starts: just behind its last LF. Nothing before that
// point decodes differently whatever follows, under either code page: an LF ends any partial
// character and is never taken as the second byte of one.
std::size_t LastLineStart(std::string_view text) {
  const auto lf = text.rfind('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
}

}  // namespace

// Marks document changes made by the memo's own operations; any other change (the user typing,
// a paste) means the document no longer shows the text received last.
class TMemo::OwnChange {
 public:
  explicit OwnChange(TMemo& memo) : memo_(memo) { ++memo_.ownChanges_; }
  ~OwnChange() { --memo_.ownChanges_; }
  OwnChange(const OwnChange&) = delete;
  OwnChange& operator=(const OwnChange&) = delete;

 private:
  TMemo& memo_;
};

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBar(new TScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new TScrollBar(Qt::Horizontal, this));
  // Replacing the whole text again and again must not pile up undo steps.
  setUndoRedoEnabled(false);
  document()->setUndoRedoEnabled(false);
  SetWordWrap(false);
  // Like the form library's memo, Tab and Shift+Tab move the focus on; only Enter and Escape
  // stay in the view.
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
    if (ownChanges_ == 0) ForgetReceived();
  });
}

std::string TMemo::Text() const {
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return ToAnsi(text);
}

void TMemo::SetText(std::string_view text) { ReplaceText(std::string(text)); }

void TMemo::ReplaceText(std::string text) {
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  lastRewroteEnd_ = endRewriteEnabled_ && TryRewriteEnd(text);
  if (lastRewroteEnd_) return;
  CheckViewLineLengths(text);
  ReplaceWhole(std::move(text));
}

void TMemo::ReplaceWhole(std::string text) {
  // The text received before is of no more use; its memory is better spent on the new one.
  ForgetReceived();
  spare_ = std::string();
  QString replacement;
  try {
    replacement = DocumentText(text);
  } catch (const std::bad_alloc&) {
    ThrowCapacityError();
  }
  const qsizetype units = replacement.size();
  if (units > kMaxCharacters) ThrowCapacityError();

  OwnChange own(*this);
  UpdatesOff updatesOff(viewport());
  try {
    setPlainText(replacement);
  } catch (const std::bad_alloc&) {
    // The document may be half built; an empty view is better than a torn one.
    clear();
    ThrowCapacityError();
  }
  replacement = QString();
  RememberReceived(std::move(text), units);
}

bool TMemo::TryRewriteEnd(std::string& text) {
  if (!receivedValid_ || receivedLastLine_ == 0 || text.size() < received_.size() ||
      std::memcmp(text.data(), received_.data(), received_.size()) != 0) {
    return false;
  }
  // The last line received is decoded again together with what follows it: a character split
  // across the old end, or a CR there followed by an LF, comes out as in the whole text.
  const std::size_t from = receivedLastLine_;
  // The lines before it passed this check when they were received.
  CheckViewLineLengths(std::string_view(text).substr(from));
  QString oldTail;
  QString newTail;
  try {
    oldTail = DocumentText(std::string_view(received_).substr(from));
    newTail = DocumentText(std::string_view(text).substr(from));
  } catch (const std::bad_alloc&) {
    ThrowCapacityError();
  }
  const qsizetype units = receivedUnits_ - oldTail.size() + newTail.size();
  if (units > kMaxCharacters) ThrowCapacityError();
  // The old last line has no LF, so each of its units is one position in the document.
  const int start = receivedEnd_ - static_cast<int>(oldTail.size());
  if (start < 0 || receivedEnd_ > document()->characterCount() - 1) return false;

  OwnChange own(*this);
  UpdatesOff updatesOff(viewport());
  // The old bytes' memory serves the next load.
  spare_ = std::move(received_);
  ForgetReceived();
  try {
    // Everything behind the old last line goes: what the engine appended after it, too.
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(newTail);
  } catch (const std::bad_alloc&) {
    clear();
    ThrowCapacityError();
  }
  RememberReceived(std::move(text), units);
  return true;
}

void TMemo::PutCaretAndViewAtTopLeft() {
  moveCursor(QTextCursor::Start);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TMemo::RememberReceived(std::string text, qsizetype units) {
  receivedEnd_ = document()->characterCount() - 1;
  receivedUnits_ = units;
  receivedLastLine_ = LastLineStart(text);
  received_ = std::move(text);
  receivedValid_ = true;
  PutCaretAndViewAtTopLeft();
}

void TMemo::ForgetReceived() {
  receivedValid_ = false;
  received_ = std::string();
}

void TMemo::SetEndRewriteEnabled(bool enabled) { endRewriteEnabled_ = enabled; }

std::string TMemo::TakeSpareBuffer() { return std::exchange(spare_, std::string()); }

void TMemo::LoadFromFile(const std::string& path) {
  std::string text = TakeSpareBuffer();
  LoadViewText(path, text);
  ReplaceText(std::move(text));
}

void TMemo::Clear() { SetText({}); }

int TMemo::SelStart() const { return textCursor().selectionStart(); }

void TMemo::SetSel(int start, int end) {
  const int last = document()->characterCount() - 1;
  QTextCursor cursor = textCursor();
  if (start < 0) {  // Like the edit control: a negative start only drops the selection.
    cursor.clearSelection();
  } else {
    if (end < 0) end = last;
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
  }
  setTextCursor(cursor);
}

int TMemo::LineFromChar(int charIndex) const {
  if (charIndex < 0) charIndex = SelStart();
  const QTextBlock block = document()->findBlock(charIndex);
  return block.isValid() ? block.blockNumber() : document()->blockCount() - 1;
}

int TMemo::LineIndex(int line) const {
  if (line < 0) return -1;
  const QTextBlock block = document()->findBlockByNumber(line);
  return block.isValid() ? block.position() : -1;
}

void TMemo::ScrollLineToTop(int line) {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(std::clamp(line, bar->minimum(), bar->maximum()));
}

int TMemo::FirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

int TMemo::LineCount() const {
  const int blocks = document()->blockCount();
  return document()->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string TMemo::Line(int index) const {
  if (index < 0) return {};
  const QTextBlock block = document()->findBlockByNumber(index);
  if (!block.isValid()) return {};
  // Every UTF-16 unit gives at least one byte, so the limit in units bounds what is converted.
  QString text = block.text();
  qsizetype units = std::min<qsizetype>(text.size(), kLineLimit + 1);
  if (units < text.size() && text.at(units - 1).isHighSurrogate()) ++units;
  text.truncate(units);
  std::string bytes = ToAnsi(text);
  bytes.resize(platform::CharacterCut(bytes, kLineLimit));
  return bytes;
}

void TMemo::AppendLine(std::string_view line) {
  const QString text = DocumentText(line);
  OwnChange own(*this);
  QTextCursor cursor = textCursor();
  const int lineCount = LineCount();
  const int start = LineIndex(lineCount);
  if (start >= 0) {
    cursor.setPosition(start);
    cursor.insertText(text + QChar(u'\n'));
  } else {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QChar(u'\n') + text);
  }
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TMemo::SetScrollBars(ScrollBars bars) {
  const bool horizontal = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
  const bool vertical = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

TMemo::ScrollBars TMemo::ScrollBarsShown() const {
  const bool horizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool vertical = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  if (horizontal && vertical) return ScrollBars::Both;
  if (horizontal) return ScrollBars::Horizontal;
  if (vertical) return ScrollBars::Vertical;
  return ScrollBars::None;
}

void TMemo::SetWordWrap(bool wrap) {
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  SetScrollBars(wrap ? ScrollBars::Vertical : ScrollBars::Both);
}

bool TMemo::WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

}  // namespace toolkit
