#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractButton;
class QWidget;

namespace toolkit {

// The keyboard rules of a form with a default button and cancel buttons. A key that the
// focused control leaves alone reaches the form, and then:
// - Enter clicks the focused push button, or the default button when the focus is on another
//   control (a check box, a radio button, a spin edit);
// - Escape clicks the first enabled cancel button in the given order.
// A disabled or hidden button is never clicked. Text views keep both keys to themselves.
// Works on any widget, not only on dialogs; the object belongs to the form.
class FormKeys : public QObject {
 public:
  FormKeys(QWidget* form, QAbstractButton* defaultButton,
           std::vector<QAbstractButton*> cancelButtons);

  void SetDefaultButton(QAbstractButton* button);
  void SetCancelButtons(std::vector<QAbstractButton*> buttons);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Click(QAbstractButton* button) const;

  QPointer<QWidget> form_;
  QPointer<QAbstractButton> default_;
  std::vector<QPointer<QAbstractButton>> cancels_;
};

}  // namespace toolkit
