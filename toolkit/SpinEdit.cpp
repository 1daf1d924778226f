#include "toolkit/SpinEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

#include "toolkit/AnsiQt.h"
#include "toolkit/core/IntegerText.h"

namespace toolkit {

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setAccelerated(false);
  // An edit box takes the focus from clicks and Tab, not from a wheel turned over it.
  setFocusPolicy(Qt::StrongFocus);
  lineEdit()->setText(QStringLiteral("0"));
}

std::int32_t TSpinEdit::Value() const {
  return ParseIntegerText(ToAnsi(lineEdit()->text())).value_or(0);
}

void TSpinEdit::SetValue(std::int32_t value) { lineEdit()->setText(QString::number(value)); }

void TSpinEdit::stepBy(int steps) {
  // Unsigned arithmetic wraps by definition; the pattern reads back as a signed value.
  const auto pattern = static_cast<std::uint32_t>(Value()) + static_cast<std::uint32_t>(steps);
  SetValue(static_cast<std::int32_t>(pattern));
  lineEdit()->selectAll();
}

QValidator::State TSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

bool TSpinEdit::IsTypable(const QString& text) const {
  const QString decimalPoint = QLocale().decimalPoint();
  for (const QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) continue;  // editing keys
    if ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || decimalPoint.contains(ch))
      continue;
    return false;
  }
  return true;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  // The spin box would step by 10 on these; the edit control does nothing with them.
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (!shortcut && !IsTypable(event->text())) {
    QApplication::beep();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!IsTypable(event->commitString())) {
    QApplication::beep();
    event->accept();
    return;
  }
  QAbstractSpinBox::inputMethodEvent(event);
}

#if QT_CONFIG(wheelevent)
void TSpinEdit::wheelEvent(QWheelEvent* event) {
  // Only the arrows and the Up and Down keys step; the wheel goes on to the parent.
  event->ignore();
}
#endif

}  // namespace toolkit
