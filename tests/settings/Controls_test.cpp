#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>

#include "toolkit/RadioGroup.h"
#include "toolkit/SpinEdit.h"

namespace {

using toolkit::TRadioGroup;
using toolkit::TSpinEdit;

// Finds where the style draws the arrows, to click them like a user.
class ClickableSpinEdit : public TSpinEdit {
 public:
  QPoint ArrowCenter(QStyle::SubControl arrow) {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
  }
};

// Replaces the whole text the way a user pastes it.
void Paste(TSpinEdit& spin, const QString& text) {
  QApplication::clipboard()->setText(text);
  spin.selectAll();
  QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
}

TEST(SpinEdit, ReadsItsTextByTheIntegerTextRuleAndZeroOtherwise) {
  TSpinEdit spin;
  EXPECT_EQ(spin.Value(), 0);
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0}, {"2.5", 0}, {"+7", 7}, {"-3", -3}, {"  12", 12}, {"$10", 16}, {"1-", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Paste(spin, QString::fromUtf8(text));
    EXPECT_EQ(spin.text(), QString::fromUtf8(text));
    EXPECT_EQ(spin.Value(), expected);
  }
  spin.SetValue(INT32_MIN);
  EXPECT_EQ(spin.text(), QStringLiteral("-2147483648"));
}

TEST(SpinEdit, TypingTakesOnlyDigitsSignsAndTheDecimalSeparator) {
  TSpinEdit spin;
  spin.clear();
  QTest::keyClicks(&spin, QStringLiteral("a1 b.2e+-x"));
  EXPECT_EQ(spin.text(), QStringLiteral("1.2+-"));
  QTest::keyClick(&spin, Qt::Key_Backspace);
  QTest::keyClick(&spin, Qt::Key_Home);
  QTest::keyClick(&spin, Qt::Key_Delete);
  EXPECT_EQ(spin.text(), QStringLiteral(".2+"));

  // Pasting is not typing: the text arrives as it is.
  Paste(spin, QStringLiteral("abc 5"));
  EXPECT_EQ(spin.text(), QStringLiteral("abc 5"));
  EXPECT_EQ(spin.Value(), 0);
}

TEST(SpinEdit, StepsWithoutBoundAndWrapsAtTheEnds) {
  ClickableSpinEdit spin;
  spin.resize(80, 24);
  spin.show();
  spin.SetValue(0);
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Value(), -1);
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Value(), -2);
  QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ArrowCenter(QStyle::SC_SpinBoxUp));
  EXPECT_EQ(spin.Value(), -1);
  QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ArrowCenter(QStyle::SC_SpinBoxDown));
  EXPECT_EQ(spin.Value(), -2);

  spin.SetValue(INT32_MAX);
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.text(), QStringLiteral("-2147483648"));
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Value(), INT32_MAX);
  spin.stepBy(INT_MIN);
  EXPECT_EQ(spin.Value(), -1);

  // A rejected text counts as 0.
  spin.clear();
  QTest::keyClicks(&spin, QStringLiteral("2.5"));
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.text(), QStringLiteral("1"));
}

// Only the arrows and the Up and Down keys step, by exactly 1: PageUp and PageDown do not
// step by 10, and a wheel turned over the control passes it by instead of changing the value.
TEST(SpinEdit, NeitherPageKeysNorTheWheelChangeTheValue) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* spin = new TSpinEdit(&form);
  layout->addWidget(spin);
  form.show();
  spin->setFocus();
  spin->SetValue(5);

  QTest::keyClick(spin, Qt::Key_PageUp);
  EXPECT_EQ(spin->text(), QStringLiteral("5"));
  QTest::keyClick(spin, Qt::Key_PageDown);
  EXPECT_EQ(spin->text(), QStringLiteral("5"));

  const QPointF inside(spin->width() / 2.0, spin->height() / 2.0);
  for (const int delta : {120, -120, 240}) {
    QWheelEvent wheel(inside, spin->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    // Left to the parent, as a wheel over an edit box is.
    EXPECT_FALSE(wheel.isAccepted());
  }
  EXPECT_EQ(spin->text(), QStringLiteral("5"));
  // A wheel does not take the focus either, as it does not in an edit box.
  EXPECT_FALSE((spin->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus);

  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->text(), QStringLiteral("6"));
  QTest::keyClick(spin, Qt::Key_Down);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(spin->text(), QStringLiteral("4"));
}

TEST(RadioGroup, LimitsTheIndexAndCanMarkNothing) {
  TRadioGroup group;
  group.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  EXPECT_EQ(group.ItemIndex(), -1);
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2},        {3, 2},      {1000, 2},
                                       {0, 0}, {-1, -1},      {2, 2},      {-5, -1},
                                       {1, 1}, {INT_MIN, -1}, {INT_MAX, 2}};
  for (const auto& [set, expected] : cases) {
    SCOPED_TRACE(set);
    group.SetItemIndex(set);
    EXPECT_EQ(group.ItemIndex(), expected);
    for (int i = 0; i < group.ItemCount(); ++i)
      EXPECT_EQ(group.Item(i)->isChecked(), i == expected);
  }

  // After unmarking, the buttons are exclusive again.
  group.SetItemIndex(-1);
  group.Item(0)->click();
  group.Item(2)->click();
  EXPECT_FALSE(group.Item(0)->isChecked());
  EXPECT_EQ(group.ItemIndex(), 2);
}

}  // namespace
