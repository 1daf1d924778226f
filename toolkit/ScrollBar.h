#pragma once

#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QStyle>

namespace toolkit {

// A scroll bar that repaints only what changes of its range, page or value moved since it was
// last painted: the slider where it was and where it is, an arrow whose end the slider reached
// or left, and all of it when it gets or loses a range to scroll. A view that follows a growing
// text sets these several times on every reload and mostly ends where it began; a whole bar is
// drawn with lines and fills so long that the raster engine hands them to its thread pool.
class TScrollBar : public QScrollBar {
 public:
  TScrollBar(Qt::Orientation orientation, QWidget* parent);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Look {
    QRect slider;
    bool scrolls = false;  // more than one value; a style may grey out a bar without
    bool atStart = false;
    bool atEnd = false;
  };
  Look CurrentLook() const;
  QRect PartRect(QStyle::SubControl part) const;
  // Asks for the repaint of what differs between the look shown and the present one. Runs
  // before the window paints (its update request) and at the latest from the event loop.
  void Settle();

  // What the bar shows once the repaints asked for are done.
  Look shown_;
  bool settlePending_ = false;
  QPointer<QWidget> watchedWindow_;
};

}  // namespace toolkit
