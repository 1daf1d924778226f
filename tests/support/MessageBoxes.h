#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The message box on screen, if any.
QMessageBox* VisibleMessageBox();

// Closes every message box on screen and returns their texts.
std::vector<std::string> CloseMessageBoxes();

// Watches from a timer, which keeps running inside modal loops, for the active modal widget
// and hands it to `action` at every check while one is shown.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> action);

 private:
  std::function<void(QWidget*)> action_;
  QTimer timer_;
};

// What a message box showed when it came up.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttons = 0;
  bool modal = false;
};

// Records and closes (with OK) every modal message box that comes up.
class MessageBoxCloser {
 public:
  MessageBoxCloser();
  std::vector<SeenBox> seen;

 private:
  ModalWatcher watcher_;
};

}  // namespace testing_support
