#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace toolkit_testing {

// Runs the event loop until the condition holds or a generous bound has passed.
inline bool WaitUntil(const std::function<bool()>& condition, int boundMs = 20000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > boundMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Watches from a timer, which keeps running inside modal loops, for the active modal widget
// and hands it to `action` at every check while one is shown.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> action) : action_(std::move(action)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal->isVisible()) action_(modal);
    });
    timer_.start();
  }

 private:
  std::function<void(QWidget*)> action_;
  QTimer timer_;
};

}  // namespace toolkit_testing
