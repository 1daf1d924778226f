#pragma once

#include <QColor>
#include <QImage>
#include <map>
#include <vector>

#include "toolkit/LineLayouts.h"
#include "toolkit/core/TextPositions.h"

namespace toolkit {

// The rows of a log view as its last paint drew them, so that the next paint copies a row
// whose pieces, places and colours are the same instead of drawing its glyphs again: a reload
// that adds a few lines at the end, or a scroll by a few lines, keeps most rows on screen.
// A row is the band of one line across the view, its background included; a row whose ink
// reaches out of its band is never copied, as the copy would cut it.
class RowImages {
 public:
  // What a row is drawn with besides its pieces; a kept row serves only the same.
  struct Look {
    QImage::Format format = QImage::Format_Invalid;  // that of the device painted
    int width = 0;                                   // the band, in pixels
    int height = 0;
    qreal pixelRatio = 1;
    QColor text;
    QColor background;  // opaque
    bool operator==(const Look&) const = default;
  };
  // A piece of a row's line, laid out, and the x of its origin in the band.
  struct Placed {
    LineLayouts::PiecePtr piece;
    qreal x = 0;
    bool operator==(const Placed&) const = default;
  };

  // The band of `line` with its pieces drawn, kept from before or drawn now; nullptr when its
  // ink reaches out of the band.
  const QImage* Row(LineNumber line, const std::vector<Placed>& pieces, const Look& look);
  // Rows of lines outside [first, last) go: a paint asks for the rows in sight.
  void KeepOnly(LineNumber first, LineNumber last);
  void Clear();

 private:
  struct Kept {
    std::vector<Placed> pieces;
    Look look;
    QImage band;  // null when the ink reaches out of it
  };
  // Draws the row into `band`, whose memory it reuses; false when the ink reaches out of it.
  bool Draw(const std::vector<Placed>& pieces, const Look& look, QImage& band);
  void Drop(Kept& kept);

  std::map<LineNumber, Kept> rows_;
  // A row drawn with room above and below, and the bands of rows gone, for the next rows.
  QImage drawn_;
  std::vector<QImage> spare_;
};

}  // namespace toolkit
