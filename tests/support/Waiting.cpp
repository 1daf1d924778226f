/*
 * Runs the Qt event loop in slices of up to 5 ms, testing the condition before each one.
 */
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace testing_support {

bool WaitUntil(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > kWaitBoundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace testing_support
