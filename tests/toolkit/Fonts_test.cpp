#include "toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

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

}  // namespace
}  // namespace toolkit
