/*
 * Checks that Return, Enter and Escape pressed in a form's widgets click the right button, or
 * none. The fixture puts four buttons, a check box and a memo on a shown, active form, attaches
 * FormKeys to it and appends each clicked button to one list. The tests focus a widget, send it a
 * key and compare that list, so the order and stray clicks count too.
 */
#include "toolkit/FormKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"
#include "toolkit/Memo.h"

namespace toolkit {
namespace {

using testing_support::WaitUntil;

// A toolbar like the main window's: Open is the default button, Stop and Close cancel.
class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QHBoxLayout(&form);
    // The loop runs over the addresses of the members, so the address each slot copies still finds
    // its button after the loop has ended.
    for (QPushButton** button : {&open, &stop, &restart, &close}) {
      *button = new QPushButton(&form);
      layout->addWidget(*button);
      QObject::connect(*button, &QPushButton::clicked,
                       [this, button] { clicked.push_back(*button); });
    }
    wordwrap = new QCheckBox(QStringLiteral("Wordwrap"), &form);
    memo = new TMemo(&form);
    layout->addWidget(wordwrap);
    layout->addWidget(memo);
    new FormKeys(&form, open, {stop, close});
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window no widget becomes the application's focus widget, and Press would
    // wait in vain.
    ASSERT_TRUE(WaitUntil([this] { return form.isActiveWindow(); }));
  }

  void Press(QWidget* focus, int key) {
    focus->setFocus();
    ASSERT_TRUE(WaitUntil([focus] { return QApplication::focusWidget() == focus; }));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
  }

  QWidget form;
  QPushButton* open = nullptr;
  QPushButton* stop = nullptr;
  QPushButton* restart = nullptr;
  QPushButton* close = nullptr;
  QCheckBox* wordwrap = nullptr;
  TMemo* memo = nullptr;
  std::vector<QPushButton*> clicked;
};

TEST_F(Toolbar, EnterClicksTheFocusedButtonOrTheDefaultFromTheCheckBox) {
  Press(restart, Qt::Key_Return);
  Press(wordwrap, Qt::Key_Enter);
  EXPECT_EQ(clicked, (std::vector<QPushButton*>{restart, open}));
  EXPECT_FALSE(wordwrap->isChecked());
}

TEST_F(Toolbar, EscapeClicksTheFirstEnabledCancelButton) {
  Press(restart, Qt::Key_Escape);  // following: Stop is enabled
  stop->setEnabled(false);
  Press(wordwrap, Qt::Key_Escape);  // not following: Close
  EXPECT_EQ(clicked, (std::vector<QPushButton*>{stop, close}));
}

TEST_F(Toolbar, DisabledButtonsAreNeverClicked) {
  open->setEnabled(false);
  stop->setEnabled(false);
  close->setEnabled(false);
  Press(wordwrap, Qt::Key_Return);
  // Restart is enabled and has the focus but is no cancel button, so Escape must not click it.
  Press(restart, Qt::Key_Escape);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(Toolbar, TheTextViewKeepsEnterAndEscape) {
  memo->SetText("ab");
  memo->SetSel(1, 1);
  Press(memo, Qt::Key_Return);
  Press(memo, Qt::Key_Escape);
  // The caret stood between "a" and "b", so Return went in there as CR LF.
  EXPECT_EQ(memo->Text(), "a\r\nb");
  EXPECT_TRUE(clicked.empty());
}

}  // namespace
}  // namespace toolkit
