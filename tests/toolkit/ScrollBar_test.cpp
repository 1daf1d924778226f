#include "toolkit/ScrollBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <vector>

namespace toolkit {
namespace {

// A window with one bar in it, painted as the user sees it: the window's backing store.
class BarWindow {
 public:
  BarWindow(QScrollBar* shownBar, Qt::Orientation orientation) : bar(shownBar) {
    bar->setParent(&window);
    other.setParent(&window);
    other.setGeometry(100, 100, 50, 50);
    bar->setOrientation(orientation);
    window.resize(300, 300);
    bar->setGeometry(10, 10, orientation == Qt::Vertical ? 16 : 260,
                     orientation == Qt::Vertical ? 260 : 16);
    window.show();
    QApplication::processEvents();
  }

  // The bar's pixels on screen once the window has done its pending paints.
  QImage OnScreen() const {
    // A paint asked for while events are handled comes with the next round of them.
    QApplication::processEvents();
    QApplication::processEvents();
    return Grabbed();
  }
  // The same when another widget of the window is painted at once, without the event loop:
  // the window paints all it has to then.
  QImage PaintedWithOther() {
    other.repaint();
    return Grabbed();
  }

  QWidget window;
  QWidget other;
  QScrollBar* bar;

 private:
  QImage Grabbed() const {
    const QRect area(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
  }
};

class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Whatever a run of changes does to range, page and value, the bar on screen ends as it would
// be drawn anew.
TEST(ScrollBar, ShowsItsPresentStateAfterAnyRunOfChanges) {
  struct Step {
    const char* what;
    std::function<void(QScrollBar&)> change;
  };
  const std::vector<Step> steps = {
      {"range set, slider to the end",
       [](QScrollBar& b) {
         b.setRange(0, 1000);
         b.setValue(1000);
       }},
      {"a reload: more lines, to the top and back to the end",
       [](QScrollBar& b) {
         b.setRange(0, 1010);
         b.setValue(0);
         b.setValue(1010);
       }},
      {"to the middle", [](QScrollBar& b) { b.setValue(505); }},
      {"a bigger page", [](QScrollBar& b) { b.setPageStep(400); }},
      {"to the start", [](QScrollBar& b) { b.setValue(0); }},
      {"nothing to scroll, then back",
       [](QScrollBar& b) {
         b.setRange(0, 0);
         QApplication::processEvents();
         b.setRange(0, 1010);
         b.setValue(700);
       }},
      {"nothing to scroll", [](QScrollBar& b) { b.setRange(0, 0); }},
      {"range again, slider at the end",
       [](QScrollBar& b) {
         b.setRange(0, 50);
         b.setValue(50);
       }},
      {"a small slider at the end",
       [](QScrollBar& b) {
         b.setPageStep(10);
         b.setRange(0, 1000);
         b.setValue(1000);
       }},
      {"resized",
       [](QScrollBar& b) {
         b.resize(b.orientation() == Qt::Vertical ? QSize(16, 180) : QSize(180, 16));
       }},
      {"moved after the resize", [](QScrollBar& b) { b.setValue(100); }},
      {"moved while hidden, shown again",
       [](QScrollBar& b) {
         b.hide();
         b.setValue(40);
         b.show();
       }},
  };
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    BarWindow shown(new TScrollBar(orientation, nullptr), orientation);
    // Qt's own bar repaints all of itself at every change.
    BarWindow reference(new QScrollBar(orientation), orientation);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(*shown.bar);
      step.change(*reference.bar);
      EXPECT_EQ(shown.OnScreen(), reference.OnScreen());
    }
  }
}

// A change shows in the very paint that follows it, also one made without the event loop.
TEST(ScrollBar, AChangeShowsInTheNextPaintOfTheWindow) {
  BarWindow shown(new TScrollBar(Qt::Vertical, nullptr), Qt::Vertical);
  BarWindow reference(new QScrollBar(Qt::Vertical), Qt::Vertical);
  for (QScrollBar* bar : {shown.bar, reference.bar}) {
    bar->setRange(0, 1000);
    bar->setValue(1000);
  }
  EXPECT_EQ(shown.OnScreen(), reference.OnScreen());
  for (QScrollBar* bar : {shown.bar, reference.bar}) bar->setValue(300);
  EXPECT_EQ(shown.PaintedWithOther(), reference.PaintedWithOther());
}

// A reload sets the bar several times and mostly ends where it began: nothing of it repaints.
TEST(ScrollBar, ARunOfChangesThatEndsWhereItBeganRepaintsNothing) {
  BarWindow shown(new TScrollBar(Qt::Vertical, nullptr), Qt::Vertical);
  shown.bar->setRange(0, 100000);
  shown.bar->setPageStep(30);
  shown.bar->setValue(100000);
  shown.OnScreen();
  PaintCount count;
  shown.bar->installEventFilter(&count);
  shown.bar->setRange(0, 100010);
  shown.bar->setValue(0);
  shown.bar->setValue(100010);
  shown.OnScreen();
  EXPECT_EQ(count.paints, 0);
  // A change that moves the slider is painted.
  shown.bar->setValue(50000);
  shown.OnScreen();
  EXPECT_GT(count.paints, 0);
}

}  // namespace
}  // namespace toolkit
