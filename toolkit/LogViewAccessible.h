#pragma once

#include <QAccessibleWidget>
#include <QMetaObject>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/CountedLineUnits.h"

namespace toolkit {

class TLogView;
class TextStore;

// The log view as a screen reader sees it: a multi-line editable text. Offsets count UTF-16
// units over the whole text, each line break as one "\n". The units of the lines are kept while
// an assistive technology is active, counted from the top only as far as something asks, and
// then again only for the lines a change touches; lines are decoded only when read.
class LogViewAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit LogViewAccessible(TLogView* view);
  ~LogViewAccessible() override;
  LogViewAccessible(const LogViewAccessible&) = delete;
  LogViewAccessible& operator=(const LogViewAccessible&) = delete;

  // The most units of removed or inserted text an announcement carries.
  static constexpr int kAnnouncedUnits = 4096;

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
  // Where the lines behind a change are sure to be as they were, from `position` (the end of
  // the inserted bytes) on.
  std::size_t SettledFrom(std::size_t position) const;
  // The view's change, applied to the kept units and announced.
  void OnTextChanged(std::size_t from, std::size_t removed, std::size_t inserted,
                     const std::string& removedHead);
  void OnCaretMoved();
  // The units of the lines, counted as far as they are asked for.
  CountedLineUnits& Units() const;
  // A line's units with its break.
  std::uint32_t WidthOf(LineNumber line) const;
  // Appends the widths of lines [first, end).
  void AppendWidths(LineNumber first, LineNumber end, std::vector<std::uint32_t>& widths) const;
  // The units of a line as decoded.
  std::u16string LineUnitsOf(LineNumber line) const;

  // The view's text, read only: the view's own, living as long as the view.
  const TextStore& text_;
  // Kept while an assistive technology is active; dropped at the first change after it stops.
  mutable std::optional<CountedLineUnits> units_;
  // The text's line count the units were last told of.
  mutable LineNumber linesCounted_ = 0;
  QMetaObject::Connection changed_;
  QMetaObject::Connection caretMoved_;
};

}  // namespace toolkit
