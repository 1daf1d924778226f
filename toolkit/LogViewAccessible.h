#pragma once

#include <QAccessibleWidget>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit {

class TLogView;

// The log view as a screen reader sees it: a multi-line editable text. Offsets count UTF-16
// units over the whole text, each line break as one "\n". Lines are decoded only when asked
// for; the count of units before each line is kept and refreshed from the first changed line.
class LogViewAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit LogViewAccessible(TLogView* view);

  // Makes Qt's accessibility use this class for every log view.
  static void Install();

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;

  // QAccessibleTextInterface.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

  // The offset of a byte position, and the byte position of an offset.
  int OffsetOf(std::size_t position) const;
  std::size_t PositionOf(int offset) const;

 private:
  TLogView* View() const;
  // Brings the units before each line up to date.
  void Refresh() const;
  int LineOfOffset(int offset) const;

  // unitsBefore_[i]: the units of the text in front of line i.
  mutable std::vector<std::int64_t> unitsBefore_;
  mutable std::int64_t totalUnits_ = 0;
};

}  // namespace toolkit
