#include "toolkit/RowImages.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <utility>

namespace toolkit {
namespace {

// Pixel rows above and below a band that are looked at for ink reaching out of it. Ink that
// leaves a band crosses its edge, but an accent may float a pixel or so off its letter.
constexpr int kEdge = 2;

}  // namespace

const QImage* RowImages::Row(LineNumber line, const std::vector<Placed>& pieces, const Look& look) {
  Kept& kept = rows_[line];
  if (!(kept.look == look && kept.pieces == pieces)) {
    kept.pieces = pieces;
    kept.look = look;
    if (!Draw(pieces, look, kept.band)) Drop(kept);
  }
  return kept.band.isNull() ? nullptr : &kept.band;
}

void RowImages::KeepOnly(LineNumber first, LineNumber last) {
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first >= first && it->first < last) {
      ++it;
      continue;
    }
    Drop(it->second);
    it = rows_.erase(it);
  }
}

void RowImages::Clear() {
  rows_.clear();
  drawn_ = QImage();
  spare_.clear();
}

void RowImages::Drop(Kept& kept) {
  if (!kept.band.isNull()) spare_.push_back(std::exchange(kept.band, QImage()));
  kept.pieces.clear();
}

bool RowImages::Draw(const std::vector<Placed>& pieces, const Look& look, QImage& band) {
  // A caret or a selection is as tall as its line, and so is a taller fallback font.
  for (const Placed& placed : pieces) {
    const QTextLine textLine = placed.piece->layout->lineAt(0);
    if (textLine.isValid() && textLine.height() > look.height) return false;
  }
  const int ratio = static_cast<int>(std::lround(look.pixelRatio));
  const int edge = kEdge * ratio;
  const QSize drawnSize(look.width * ratio, (look.height + 2 * kEdge) * ratio);
  if (drawn_.size() != drawnSize || drawn_.format() != look.format) {
    drawn_ = QImage(drawnSize, look.format);
    if (drawn_.isNull()) return false;
  }
  drawn_.setDevicePixelRatio(look.pixelRatio);
  drawn_.fill(look.background);
  const auto bytes =
      static_cast<std::size_t>(drawn_.width()) * static_cast<std::size_t>(drawn_.depth()) / 8;
  // A row of background, to find ink in the rows around the band.
  const std::vector<uchar> blank(drawn_.constScanLine(0), drawn_.constScanLine(0) + bytes);
  {
    QPainter painter(&drawn_);
    painter.setPen(look.text);
    for (const Placed& placed : pieces) {
      placed.piece->layout->draw(&painter, QPointF(placed.x, kEdge));
    }
  }
  const auto inked = [&](int y) {
    return std::memcmp(drawn_.constScanLine(y), blank.data(), bytes) != 0;
  };
  for (int y = 0; y < edge; ++y) {
    if (inked(y) || inked(drawn_.height() - 1 - y)) return false;
  }
  const QSize bandSize(drawnSize.width(), look.height * ratio);
  if (band.size() != bandSize || band.format() != look.format) {
    band = QImage();
    while (!spare_.empty() && band.isNull()) {
      QImage spare = std::move(spare_.back());
      spare_.pop_back();
      if (spare.size() == bandSize && spare.format() == look.format) band = std::move(spare);
    }
    if (band.isNull()) band = QImage(bandSize, look.format);
    if (band.isNull()) return false;
  }
  band.setDevicePixelRatio(look.pixelRatio);
  for (int y = 0; y < bandSize.height(); ++y) {
    std::memcpy(band.scanLine(y), drawn_.constScanLine(edge + y), bytes);
  }
  return true;
}

}  // namespace toolkit
