/*
 * Places a form by centring its frame rectangle on one screen's rectangle.
 */
#include "toolkit/Centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace toolkit {

void CentreForm(QWidget* form, Centring rule) {
  const bool onItsScreen = rule == Centring::OnItsScreen;
  const QScreen* screen = onItsScreen ? form->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = form->frameGeometry();
  frame.moveCenter(onItsScreen ? screen->availableGeometry().center()
                               : screen->geometry().center());
  // For a window, move() takes the frame's corner, not the client area's, so the frame's top left
  // fits unchanged.
  form->move(frame.topLeft());
}

}  // namespace toolkit
