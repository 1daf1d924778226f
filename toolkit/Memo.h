#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

namespace toolkit {

// A multi-line text view with the operations of an edit control. Its byte text uses CR LF
// between lines. Character indexes and line indexes are zero-based. Tab moves the focus on
// instead of typing a tab.
class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent = nullptr);

  // The whole text in the active code page, lines joined by CR LF.
  std::string Text() const;

  // Replaces the whole text; it is cut at the first NUL. Every CR LF, lone CR and lone LF
  // breaks a line. The caret goes to the start and the view to the top left; the view does not
  // repaint until the replacement is done. Throws Exception("文字列の大きさがメモの制限を越えま
  // した") when the text exceeds the view's capacity (a line longer than kMaxViewLineBytes
  // included), keeping the previous text.
  void SetText(std::string_view text);

  // SetText for a text the caller hands over. When the text begins with the text the view
  // received last and nobody has edited the view since, only the end of the document is
  // rewritten (from the start of the last line received); the view then ends exactly as a
  // whole replacement leaves it, at the cost of what changed.
  void ReplaceText(std::string text);

  // The memory of the text received before the last end rewrite, for the caller to load the
  // next text into (LoadViewText), so that a followed log does not allocate its big buffer on
  // every reload. Empty after a whole replacement, which needs the memory itself.
  std::string TakeSpareBuffer();

  // Reads the file (shared read lock), turns its line breaks into CR LF and replaces the text.
  // Running out of memory raises the capacity error.
  void LoadFromFile(const std::string& path);

  // Rewriting only the end can be switched off, so that tests can hold both ways side by side.
  void SetEndRewriteEnabled(bool enabled);
  // Whether the last ReplaceText rewrote only the end.
  bool LastReplacementRewroteEnd() const { return lastRewroteEnd_; }

  void Clear();

  // EM_GETSEL / EM_SETSEL: start of the selection; setting both ends alike leaves no selection.
  int SelStart() const;
  void SetSel(int start, int end);

  // EM_LINEFROMCHAR: the line holding the character.
  int LineFromChar(int charIndex) const;

  // EM_LINEINDEX: where the line starts, or -1 when the view has no such line.
  int LineIndex(int line) const;

  // WM_VSCROLL with SB_THUMBTRACK: makes the line the first visible one, no further down than
  // the view can scroll.
  void ScrollLineToTop(int line);
  int FirstVisibleLine() const;

  // The number of lines, leaving out a final empty line after a trailing break.
  int LineCount() const;

  // One line as bytes, at most 4,096 of them. An index outside the text gives "".
  std::string Line(int index) const;

  // Appends a line: at the start of the final empty line when the text is empty or ends with a
  // break (then followed by CR LF), otherwise CR LF and the line at the end. The caret ends
  // behind the inserted text and is scrolled into sight.
  void AppendLine(std::string_view line);

  // Word wrap at the view's width; a wrapping view shows only the vertical scroll bar, a
  // non-wrapping one both.
  void SetWordWrap(bool wrap);
  bool WordWrap() const;

  // The scroll bars the view shows, whether or not there is anything to scroll (a view
  // starts with both).
  enum class ScrollBars { None, Horizontal, Vertical, Both };
  void SetScrollBars(ScrollBars bars);
  ScrollBars ScrollBarsShown() const;

 private:
  class OwnChange;

  void ReplaceWhole(std::string text);
  bool TryRewriteEnd(std::string& text);
  void PutCaretAndViewAtTopLeft();
  // Keeps the text just put into the document for the next comparison; the caret and the view
  // then stand at the top left, as after any replacement.
  void RememberReceived(std::string text, qsizetype units);
  void ForgetReceived();

  // The text of the last replacement, exactly as received (after the NUL cut); valid only
  // while nobody else has changed the document.
  std::string received_;
  bool receivedValid_ = false;
  // Where the received text ends in the document, and where its last line starts in the byte
  // text (just behind its last LF).
  int receivedEnd_ = 0;
  std::size_t receivedLastLine_ = 0;
  // The bytes received before the last end rewrite, kept only for their memory.
  std::string spare_;
  // UTF-16 units of the received text as decoded, for the capacity check.
  qsizetype receivedUnits_ = 0;

  int ownChanges_ = 0;
  bool endRewriteEnabled_ = true;
  bool lastRewroteEnd_ = false;
};

}  // namespace toolkit
