/*
 * Paints the toolbar icons with vector calls at run time. Each public function hands Draw a
 * painting routine written in 18 x 18 logical units; Draw runs it once per scale and collects the
 * pixmaps in one icon.
 */
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace glyphs {
namespace {

constexpr int kSize = 18;

QIcon Draw(const std::function<void(QPainter&)>& paint) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pixmap(kSize * scale, kSize * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    paint(painter);
    painter.end();
    // Set after painting: the painter is already scaled by hand, and a ratio set earlier would
    // scale the 36-pixel drawing twice.
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}

void Arrow(QPainter& painter, int startAngle, QPointF tip, QPointF wingA, QPointF wingB) {
  const QColor green(0, 150, 40);
  painter.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: a start
  // of 20 is passed as 320, the span as 2240.
  painter.drawArc(QRectF(3.5, 3.5, 11, 11), startAngle * 16, 140 * 16);
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(wingA);
  head.lineTo(wingB);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(green);
  painter.drawPath(head);
}

}  // namespace

QIcon NoEntry() {
  return Draw([](QPainter& painter) {
    const QColor red(210, 20, 20);
    painter.setPen(QPen(red, 2.4));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(2.5, 2.5, 13, 13));
    painter.setPen(QPen(red, 2.4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(5.2, 12.8), QPointF(12.8, 5.2));
  });
}

QIcon CheckMark() {
  return Draw([](QPainter& painter) {
    painter.setPen(QPen(QColor(0, 150, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(3.5, 9.5);
    tick.lineTo(7.5, 13.5);
    tick.lineTo(14.5, 4.5);
    painter.drawPath(tick);
  });
}

QIcon CircleArrows() {
  return Draw([](QPainter& painter) {
    Arrow(painter, 20, QPointF(16.2, 6.2), QPointF(11.6, 5.6), QPointF(15.4, 1.6));
    // The first arrow turned half way round the centre (9, 9): the tip (16.2, 6.2) becomes (1.8,
    // 11.8).
    Arrow(painter, 200, QPointF(1.8, 11.8), QPointF(6.4, 12.4), QPointF(2.6, 16.4));
  });
}

}  // namespace glyphs
