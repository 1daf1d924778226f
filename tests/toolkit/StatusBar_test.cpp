#include "toolkit/StatusBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

// A panel shows outside text (a file name) as it is, and a screen reader reads that very
// text as the panel's name, kept current as it changes.
TEST(StatusBar, PanelsShowPlainTextAndAreReadAsIt) {
  TStatusBar bar(nullptr, {100});
  ASSERT_EQ(bar.PanelCount(), 2);
  bar.Panel(1)->setAccessibleDescription(QStringLiteral("File"));
  for (const char* text : {"/var/log/a<b>x</b>.log", "R&D &amp; more.log", "Line:42", ""}) {
    SCOPED_TRACE(text);
    bar.SetPanelText(1, text);
    EXPECT_EQ(bar.PanelText(1), text);
    EXPECT_EQ(bar.Panel(1)->textFormat(), Qt::PlainText);
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(bar.Panel(1));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(QAccessible::Name), QString::fromUtf8(text));
    EXPECT_EQ(panel->text(QAccessible::Description), QStringLiteral("File"));
  }
  EXPECT_EQ(bar.Panel(0)->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace toolkit
