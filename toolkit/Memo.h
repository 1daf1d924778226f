#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

namespace toolkit {

// A multi-line text view with the operations of an edit control. Its byte text uses CR LF
// between lines. Character indexes and line indexes are zero-based.
class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent = nullptr);

  // The whole text in the active code page, lines joined by CR LF.
  std::string Text() const;

  // Replaces the whole text; it is cut at the first NUL. Every CR LF, lone CR and lone LF
  // breaks a line. The caret goes to the start and the view to the top left; the view does not
  // repaint until the replacement is done. Throws Exception("文字列の大きさがメモの制限を越えま
  // した") when the text exceeds the view's capacity, keeping the previous text.
  void SetText(std::string_view text);

  // Reads the file (shared read lock), turns its line breaks into CR LF and replaces the text.
  // Running out of memory raises the capacity error.
  void LoadFromFile(const std::string& path);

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
};

}  // namespace toolkit
