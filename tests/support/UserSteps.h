#pragma once

// User steps of the random driver sent to a log view or to the memo as real events, with the
// places of a step (line and column) turned into each widget's own positions.
#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/RandomLogDriver.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"

namespace testing_support {

// Line and column of a position, for each widget: in the memo's UTF-16 units, and in the units
// of the view's own decoder, which the view shows.
inline std::pair<int, int> LineAndColumn(const toolkit::TMemo& memo, int position) {
  const QTextBlock block = memo.document()->findBlock(position);
  return {block.blockNumber(), position - block.position()};
}

inline std::pair<int, int> LineAndColumn(const toolkit::TLogView& view, int position) {
  const int line = view.LineFromChar(position);
  const std::string before =
      view.Bytes(view.StoredLineStart(line), static_cast<std::size_t>(position));
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(before, units, offsets);
  return {line, static_cast<int>(units.size())};
}

// The position of a line and column, for each widget.
inline int PositionOf(const toolkit::TMemo& memo, int line, int column) {
  const QTextBlock block = memo.document()->findBlockByNumber(line);
  if (!block.isValid()) return memo.document()->characterCount() - 1;
  return block.position() + std::min(column, block.length() - 1);
}

inline int PositionOf(const toolkit::TLogView& view, int line, int column) {
  if (line >= view.StoredLineCount()) return static_cast<int>(view.StoredSize());
  const std::string bytes = view.Bytes(view.StoredLineStart(line), view.StoredLineEnd(line));
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(bytes, units, offsets);
  const auto unit = static_cast<std::size_t>(std::min<int>(column, static_cast<int>(units.size())));
  return static_cast<int>(view.StoredLineStart(line) + offsets[unit]);
}

// Where a position is drawn, in viewport coordinates, for each widget.
inline QPoint PointOf(const toolkit::TMemo& memo, int position) {
  QTextCursor cursor(memo.document());
  cursor.setPosition(position);
  return memo.cursorRect(cursor).center();
}

inline QPoint PointOf(const toolkit::TLogView& view, int position) {
  return view.RectAt(static_cast<std::size_t>(position)).center();
}

inline void SendMouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
  QApplication::sendEvent(viewport, &event);
}

// One user step on one widget; (line, column) places are the view's, as both show them.
template <class View>
void ApplyTo(View& w, const UserStep& step, const toolkit::TLogView& places, QWidget& elsewhere) {
  const auto at = [&](int line, int column) {
    const auto [l, c] = LineAndColumn(places, PositionOf(places, line, column));
    return PositionOf(w, l, c);
  };
  // Clicks and drags aim at a row in sight.
  const auto atRow = [&](int row, int column) {
    const int line = places.FirstVisibleLine() + row % places.verticalScrollBar()->pageStep();
    const auto [l, c] = LineAndColumn(places, PositionOf(places, line, column));
    return PositionOf(w, l, c);
  };
  QWidget* viewport = w.viewport();
  switch (step.kind) {
    case UserStep::kKey:
      PressKey(&w, step.key, step.modifiers, step.text);
      break;
    case UserStep::kClick:
    case UserStep::kDrag: {
      const int start = atRow(step.line, step.column);
      // A press inside a selection would start dragging the text: the drag starts clear.
      // Placing the caret may scroll sideways, so the point is taken after it.
      if (step.kind == UserStep::kDrag) w.SetSel(start, start);
      const QPoint from = PointOf(w, start);
      SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, step.modifiers);
      QPoint to = from;
      if (step.kind == UserStep::kDrag) {
        to = PointOf(w, atRow(step.toLine, step.toColumn));
        SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
      }
      SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
      break;
    }
    case UserStep::kWheel: {
      const QPoint middle = viewport->rect().center();
      QWheelEvent event(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, step.delta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &event);
      break;
    }
    case UserStep::kInputMethod: {
      QInputMethodEvent event;
      event.setCommitString(step.text);
      QApplication::sendEvent(&w, &event);
      break;
    }
    case UserStep::kSelect:
      w.SetSel(at(step.line, step.column), at(step.toLine, step.toColumn));
      break;
    case UserStep::kScroll:
      w.ScrollLineToTop(step.line);
      break;
    case UserStep::kFocusElsewhere:
      elsewhere.activateWindow();
      elsewhere.setFocus();
      break;
  }
}

}  // namespace testing_support
