#include "toolkit/Memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <new>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileReading.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/core/LineBreaks.h"

namespace toolkit {
namespace {

constexpr std::size_t kLineLimit = 4096;

// Positions in a text document are ints, and the document keeps one more position than
// characters.
constexpr qsizetype kMaxCharacters = std::numeric_limits<int>::max() - 1;

[[noreturn]] void ThrowCapacityError() {
  throw Exception(platform::Utf8ToAnsi("文字列の大きさがメモの制限を越えました"));
}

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

// Cuts a byte text to at most `limit` bytes without leaving half a character at its end.
std::string CutAtCharacter(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  if (platform::ActiveCodePage() == platform::kCodePageUtf8) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  } else if (platform::IsTrailByteAt(text, end)) {
    --end;
  }
  text.resize(end);
  return text;
}

// Updates stay off while the text is replaced and come back however the replacement ends.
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

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  // Replacing the whole text again and again must not pile up undo steps.
  setUndoRedoEnabled(false);
  document()->setUndoRedoEnabled(false);
  SetWordWrap(false);
}

std::string TMemo::Text() const {
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return ToAnsi(text);
}

void TMemo::SetText(std::string_view text) {
  QString replacement;
  try {
    replacement = DocumentText(text);
  } catch (const std::bad_alloc&) {
    ThrowCapacityError();
  }
  if (replacement.size() > kMaxCharacters) ThrowCapacityError();

  UpdatesOff updatesOff(this);
  try {
    setPlainText(replacement);
  } catch (const std::bad_alloc&) {
    // The document may be half built; an empty view is better than a torn one.
    clear();
    ThrowCapacityError();
  }
  replacement.clear();
  moveCursor(QTextCursor::Start);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TMemo::LoadFromFile(const std::string& path) {
  std::string text;
  try {
    text = AdjustLineBreaks(platform::ReadFileShared(path));
  } catch (const std::bad_alloc&) {
    ThrowCapacityError();
  }
  SetText(text);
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
  return CutAtCharacter(ToAnsi(text), kLineLimit);
}

void TMemo::AppendLine(std::string_view line) {
  const QString text = DocumentText(line);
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
