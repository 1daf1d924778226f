/*
 * Lets tests read and dismiss message boxes, either at once through the free functions or from a
 * timer while a modal loop blocks the test. MessageBoxCloser builds on ModalWatcher: a tick finds
 * the active modal widget, and the closer records it and clicks OK, which lets the blocked call
 * return. The timer needs a running event loop to tick.
 */
#include "tests/support/MessageBoxes.h"

#include <QApplication>

#include "toolkit/AnsiQt.h"

namespace testing_support {

QMessageBox* VisibleMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

std::vector<std::string> CloseMessageBoxes() {
  // Each box's own loop ends once control returns to it.
  std::vector<std::string> texts;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
      texts.push_back(toolkit::ToAnsi(box->text()));
      box->done(QMessageBox::Ok);
    }
  }
  return texts;
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> action) : action_(std::move(action)) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible()) action_(modal);
  });
  timer_.start();
}

MessageBoxCloser::MessageBoxCloser()
    : watcher_([this](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return;
        // Recorded before the click, which closes the box; the box must have an OK button, as
        // button() returns null otherwise.
        seen.push_back(
            {box->windowTitle(), box->text(), box->icon(), box->buttons().size(), box->isModal()});
        box->button(QMessageBox::Ok)->click();
      }) {}

}  // namespace testing_support
