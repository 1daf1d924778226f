/*
 * Shows the main window at a fixed 900 x 700 and paints with repaint(), which returns only
 * afterwards, so a caller's stopwatch includes the painting.
 */
#include "bench/BenchWindow.h"

#include <QApplication>

#include "toolkit/LogView.h"

namespace bench {

std::unique_ptr<T_Vemtra> ShownWindow(std::int32_t cursorPos) {
  auto window = std::make_unique<T_Vemtra>();
  window->resize(900, 700);
  window->show();
  QApplication::processEvents();
  window->FCursorPos = cursorPos;
  return window;
}

void Paint(T_Vemtra& window) {
  window.memLog->viewport()->repaint();
  QApplication::processEvents();
}

}  // namespace bench
