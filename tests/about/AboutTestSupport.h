#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ProcessPaths.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"

namespace about_test {

// Points "the running executable" at a fixture file for one test.
class ScopedExecutable {
 public:
  explicit ScopedExecutable(const std::string& path) {
    platform::OverrideExecutablePathForTesting(path);
  }
  ~ScopedExecutable() { platform::OverrideExecutablePathForTesting({}); }
  ScopedExecutable(const ScopedExecutable&) = delete;
  ScopedExecutable& operator=(const ScopedExecutable&) = delete;
};

// Runs `inspect` on the modal dialog of type T once it is visible and then closes it; the
// modal loop itself runs inside `showModally`. An error box is closed when it opens and its text
// kept in `errorBoxText`; when that is given, the dialog is inspected only after the box has
// closed. Returns whether the dialog was seen.
template <typename T>
bool WhileModal(const std::function<void()>& showModally, const std::function<void(T&)>& inspect,
                QString* errorBoxText = nullptr) {
  bool seen = false;
  bool boxClosed = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QMessageBox* box = testing_support::VisibleMessageBox()) {
      if (errorBoxText != nullptr) *errorBoxText = box->text();
      box->done(QMessageBox::Ok);
      boxClosed = true;
      return;
    }
    if (seen || (errorBoxText != nullptr && !boxClosed)) return;
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    seen = true;
    inspect(*dialog);
    dialog->reject();
  });
  // Ends a loop that never shows what the test waits for, instead of hanging the program.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  poll.start();
  giveUp.start(testing_support::kWaitBoundMs);
  showModally();
  return seen;
}

}  // namespace about_test
