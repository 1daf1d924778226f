/*
 * Turns a plain Enter or Escape that reaches the form into a button click. The constructor
 * installs the object as an event filter on the form; eventFilter then chooses the button and
 * Click checks that it can be used. Returning true ends the key's way, returning false lets the
 * form handle it as usual. Buttons are held by QPointer, so one deleted meanwhile reads as null.
 */
#include "toolkit/FormKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

#include "toolkit/LogView.h"

namespace toolkit {
namespace {

bool IsTextView(const QWidget* widget) {
  return qobject_cast<const TLogView*>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QTextEdit*>(widget) != nullptr;
}

// A button that Enter clicks itself when it has the focus; check boxes and radio buttons
// hand Enter to the default button instead.
QAbstractButton* AsPushButton(QWidget* widget) {
  // Both kinds are QAbstractButtons as well, so they must be ruled out before the general cast.
  if (qobject_cast<QCheckBox*>(widget) != nullptr) return nullptr;
  if (qobject_cast<QRadioButton*>(widget) != nullptr) return nullptr;
  return qobject_cast<QAbstractButton*>(widget);
}

}  // namespace

FormKeys::FormKeys(QWidget* form, QAbstractButton* defaultButton,
                   std::vector<QAbstractButton*> cancelButtons)
    : QObject(form), form_(form), default_(defaultButton) {
  SetCancelButtons(std::move(cancelButtons));
  form->installEventFilter(this);
}

void FormKeys::SetDefaultButton(QAbstractButton* button) { default_ = button; }

void FormKeys::SetCancelButtons(std::vector<QAbstractButton*> buttons) {
  cancels_.assign(buttons.begin(), buttons.end());
}

bool FormKeys::Click(QAbstractButton* button) const {
  // The result is true even when nothing was clicked: with a disabled default button, Enter is
  // used up and does not reach the form's own handling.
  if (button != nullptr && button->isEnabled() && button->isVisibleTo(form_)) button->click();
  return true;
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Enter on the numeric keypad carries the keypad modifier, which is ignored; Shift+Enter or
  // Ctrl+Enter is left to the form.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool escape = key->key() == Qt::Key_Escape;
  if (!enter && !escape) return false;

  // The key came up from the focused control, which did not take it.
  QWidget* focus = QApplication::focusWidget();
  // Without a focused control the rules still hold, and Enter goes to the default button.
  if (focus != nullptr && focus != form_ && !form_->isAncestorOf(focus)) return false;
  if (IsTextView(focus)) return false;

  if (enter) {
    QAbstractButton* focused = AsPushButton(focus);
    return Click(focused != nullptr ? focused : default_.data());
  }
  for (const QPointer<QAbstractButton>& cancel : cancels_) {
    if (cancel != nullptr && cancel->isEnabled() && cancel->isVisibleTo(form_)) {
      return Click(cancel);
    }
  }
  // Escape is used up even without a usable cancel button; otherwise a QDialog would go on to
  // close itself.
  return true;
}

}  // namespace toolkit
