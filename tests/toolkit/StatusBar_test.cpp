/*
 * Tests a status bar's panels in two ways: the text they hold and expose to accessibility, and
 * their geometry and pixels on screen. The second test drives the bar and a hand-built row of
 * plain labels through the same texts, fonts and heights. After each step it lets events settle,
 * compares geometry panel by panel, then compares the bar's pixels with those after a forced
 * repaint of the bar itself. The steps build on one another, so their order matters.
 */
#include "toolkit/StatusBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <functional>
#include <vector>

#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

// A panel shows outside text (a file name) as it is, and a screen reader reads that very
// text as the panel's name, kept current as it changes.
TEST(StatusBar, PanelsShowPlainTextAndAreReadAsIt) {
  // One width gives two panels: the fixed one and a last one that takes the remaining room.
  TStatusBar bar(nullptr, {100});
  ASSERT_EQ(bar.PanelCount(), 2);
  // Set once before the loop, so each pass also proves that a new text leaves the description
  // alone.
  bar.Panel(1)->setAccessibleDescription(QStringLiteral("File"));
  // The tags would turn a label that detects its format into rich text; the empty text last shows
  // that the name doesn't stay at "Line:42".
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

// The bar's panels go where a bar of Qt's own labels puts them, whatever texts they are given
// and however the bar's font and height change; and the bar on screen is what a repaint of all
// of it shows.
TEST(StatusBar, PanelsKeepTheLayoutOfPlainLabelsAndRepaintWhatTheyShow) {
  QMainWindow window;
  auto* bar = new TStatusBar(&window, {100, 60});
  window.setStatusBar(bar);
  QMainWindow referenceWindow;
  auto* reference = new QStatusBar(&referenceWindow);
  referenceWindow.setStatusBar(reference);
  std::vector<QLabel*> labels;
  // Width 0 marks the last label, which stretches; its ignored size hint keeps a long text from
  // affecting the layout.
  for (const int width : {100, 60, 0}) {
    auto* label = new QLabel(reference);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) {
      label->setFixedWidth(width);
    } else {
      label->setMinimumWidth(1);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    reference->addWidget(label, width > 0 ? 0 : 1);
    labels.push_back(label);
  }
  for (QMainWindow* each : {&window, &referenceWindow}) {
    each->resize(500, 200);
    each->show();
  }
  const auto settled = [] {
    QApplication::processEvents();
    QApplication::processEvents();
  };
  const auto onScreen = [&] {
    const QRect area(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const auto texts = [&](const char* a, const char* b, const char* c) {
    // The texts are captured by value because the returned step runs after these parameters are
    // gone.
    return [&, a, b, c] {
      bar->SetPanelText(0, a);
      bar->SetPanelText(1, b);
      bar->SetPanelText(2, c);
      labels[0]->setText(QString::fromUtf8(a));
      labels[1]->setText(QString::fromUtf8(b));
      labels[2]->setText(QString::fromUtf8(c));
    };
  };
  // Each font or height change is followed by new texts, so text updates are also checked under
  // the changed layout.
  const std::vector<Step> steps = {
      {"texts", texts("Line:1", "x", "/var/log/a.log")},
      {"new texts", texts("Line:12345", "yy", "/var/log/b.log")},
      {"a bigger font",
       [&] {
         QFont font = bar->font();
         font.setPixelSize(22);
         bar->setFont(font);
         reference->setFont(font);
       }},
      {"texts in it", texts("Line:7", "z", "/var/log/c.log")},
      {"a smaller font",
       [&] {
         QFont font = bar->font();
         font.setPixelSize(9);
         bar->setFont(font);
         reference->setFont(font);
       }},
      {"texts in that", texts("Line:70", "v", "/var/log/e.log")},
      {"a taller bar",
       [&] {
         bar->setFixedHeight(40);
         reference->setFixedHeight(40);
       }},
      {"texts in it again", texts("Line:8", "w", "/var/log/d.log")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    settled();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->Panel(i)->geometry(), labels[i]->geometry()) << i;
    // Grabbed before the repaint, which would paint over any stale pixels and hide them.
    const QImage shown = onScreen();
    bar->repaint();
    EXPECT_EQ(shown, onScreen());
  }
}

}  // namespace
}  // namespace toolkit
