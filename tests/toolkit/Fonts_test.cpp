#include "toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

TEST(Fonts, JapaneseSystemNamesResolveToTheIpaFaces) {
  InstallFontSubstitutions();
  const QFont fixedFont = MakeFont(kFixedGothic, 12);
  const QFontInfo fixed(fixedFont);
  EXPECT_EQ(fixed.family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(fixed.pixelSize(), 12);
  // The face is dual-width, as the Japanese fixed-pitch system fonts are: every half-width
  // character has one advance and every full-width one twice that, so columns line up.
  EXPECT_TRUE(fixedFont.fixedPitch());
  const QFontMetrics metrics(fixedFont);
  const int cell = metrics.horizontalAdvance(QChar(u'm'));
  for (const QChar c : QStringLiteral("iW.1 |")) {
    EXPECT_EQ(metrics.horizontalAdvance(c), cell) << static_cast<int>(c.unicode());
  }
  EXPECT_EQ(metrics.horizontalAdvance(Utf8("テ")), 2 * cell);

  const QFont proportionalFont = MakeFont(kProportionalGothic, 12, true);
  const QFontInfo proportional(proportionalFont);
  EXPECT_EQ(proportional.family(), QStringLiteral("IPAPGothic"));
  EXPECT_FALSE(proportional.fixedPitch());
  EXPECT_TRUE(proportionalFont.bold());
  EXPECT_EQ(proportionalFont.family(), Utf8(kProportionalGothic));
}

// The text colour of any widget that paints its text with the palette's Text or WindowText
// colour, as the log view does; the disabled state keeps its own colour.
TEST(Fonts, SetTextColorSetsTheTextColoursOfTheActiveAndInactiveStates) {
  QPlainTextEdit view;
  const QColor disabled = view.palette().color(QPalette::Disabled, QPalette::Text);
  const QColor base = view.palette().color(QPalette::Base);
  const QColor frame = view.palette().color(QPalette::WindowText);
  SetTextColor(&view, QColor(0x00, 0x80, 0x80));
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    EXPECT_EQ(view.palette().color(group, QPalette::Text), QColor(0x00, 0x80, 0x80));
  }
  EXPECT_EQ(view.palette().color(QPalette::Disabled, QPalette::Text), disabled);
  EXPECT_EQ(view.palette().color(QPalette::Base), base);
  // The text view's scroll bars keep their arrows' colour.
  EXPECT_EQ(view.palette().color(QPalette::WindowText), frame);

  QLabel label(QStringLiteral("text"));
  SetTextColor(&label, QColor(0x80, 0x00, 0x80));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x80));
  EXPECT_EQ(label.palette().color(QPalette::Text), QColor(0x80, 0x00, 0x80));
}

}  // namespace
}  // namespace toolkit
