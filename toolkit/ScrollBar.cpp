/*
 * Range, page and value changes are gathered instead of painted at once: the first queues a settle
 * and watches the window, and later ones return early until it has run. Settling compares the
 * present look with the recorded one and requests a repaint of the parts that differ. It happens
 * at the window's update request, at the bar's own paint or from the event loop, whichever comes
 * first.
 */
#include "toolkit/ScrollBar.h"

#include <QEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>
#include <QStyleOptionSlider>

namespace toolkit {
namespace {

// A style may draw a little around a part's rectangle (an edge, a shadow).
constexpr int kAround = 2;

}  // namespace

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), shown_(CurrentLook()) {}

TScrollBar::Look TScrollBar::CurrentLook() const {
  Look look;
  look.slider = PartRect(QStyle::SC_ScrollBarSlider);
  look.scrolls = minimum() < maximum();
  look.atStart = sliderPosition() <= minimum();
  look.atEnd = sliderPosition() >= maximum();
  return look;
}

QRect TScrollBar::PartRect(QStyle::SubControl part) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void TScrollBar::sliderChange(SliderChange change) {
  if (change == SliderOrientationChange) {
    // Only an orientation change reaches the base class, whose handler would repaint the whole
    // bar.
    QScrollBar::sliderChange(change);
    return;
  }
  if (settlePending_) return;
  settlePending_ = true;
  // Remembered because the bar may have another window by the time the filter is removed.
  watchedWindow_ = window();
  watchedWindow_->installEventFilter(this);
  QMetaObject::invokeMethod(this, &TScrollBar::Settle, Qt::QueuedConnection);
}

void TScrollBar::Settle() {
  // The queued call still arrives after an earlier settle and then finds nothing pending.
  if (!settlePending_) return;
  settlePending_ = false;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = nullptr;
  const Look now = CurrentLook();
  if (now.scrolls != shown_.scrolls) {
    update();
    shown_ = now;
    return;
  }
  // Two places far apart stay two small rectangles.
  QRegion changed;
  const auto add = [&changed](const QRect& rect) {
    changed += rect.adjusted(-kAround, -kAround, kAround, kAround);
  };
  if (now.slider != shown_.slider) {
    add(shown_.slider);
    add(now.slider);
  }
  // With a range of 0 to 100, moving from 100 to 90 repaints the end arrow; 90 to 80 repaints
  // neither.
  if (now.atStart != shown_.atStart) add(PartRect(QStyle::SC_ScrollBarSubLine));
  if (now.atEnd != shown_.atEnd) add(PartRect(QStyle::SC_ScrollBarAddLine));
  if (!changed.isEmpty()) update(changed);
  shown_ = now;
}

bool TScrollBar::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the request before the window does, so the regions added here can join that
  // paint.
  if (event->type() == QEvent::UpdateRequest) Settle();
  return QScrollBar::eventFilter(watched, event);
}

void TScrollBar::paintEvent(QPaintEvent* event) {
  Settle();
  // A paint of the whole bar (shown, resized, restyled) shows the present look everywhere.
  if (event->region().contains(rect())) shown_ = CurrentLook();
  QScrollBar::paintEvent(event);
}

}  // namespace toolkit
