#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

namespace toolkit {

// An edit box with up and down arrows that holds any text and reads it as a 32-bit integer.
// It has no range: what is typed or set stays as it is, and the arrows and the Up and Down
// keys count on by 1 past either end of the 32-bit range by wrapping around. Nothing else
// steps: PageUp and PageDown do nothing, and the mouse wheel passes the control by (to its
// parent) without taking the focus, as over an edit box.
class TSpinEdit : public QAbstractSpinBox {
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The text by the integer text rule; 0 when the rule rejects it.
  std::int32_t Value() const;
  // Puts the value's decimal form into the text.
  void SetValue(std::int32_t value);

  void stepBy(int steps) override;

 protected:
  // Any text is acceptable: pasted and dropped text is taken as it is.
  QValidator::State validate(QString& input, int& pos) const override;
  StepEnabled stepEnabled() const override;

  // Typing is limited to digits, signs and the locale's decimal separator (QLocale's, "." in
  // the C locale); editing keys and shortcuts pass.
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
#if QT_CONFIG(wheelevent)
  void wheelEvent(QWheelEvent* event) override;
#endif

 private:
  bool IsTypable(const QString& text) const;
};

}  // namespace toolkit
