/*
 * Lays views of bytes kept elsewhere end to end; their ascending start positions let a binary
 * search find the piece behind a position.
 */
#include "toolkit/core/TextPieces.h"

#include <algorithm>

namespace toolkit {

TextPieces::TextPieces(std::string_view front, std::string_view back) {
  Add(front);
  Add(back);
}

TextPieces::TextPieces(const std::vector<std::string_view>& pieces) {
  pieces_.reserve(pieces.size());
  starts_.reserve(pieces.size());
  for (const std::string_view piece : pieces) Add(piece);
}

void TextPieces::Add(std::string_view piece) {
  if (piece.empty()) return;
  pieces_.push_back(piece);
  // The size so far is this piece's start, so it is stored before size_ grows.
  starts_.push_back(size_);
  size_ += piece.size();
}

std::size_t TextPieces::PieceAt(std::size_t pos) const noexcept {
  // With starts 0, 5 and 9, position 5 finds the 9 and steps back to piece 1.
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) -
                                  starts_.begin()) -
         1;
}

void TextPieces::AppendTo(std::string& out, std::size_t from, std::size_t to) const {
  to = std::min(to, size_);
  // An empty text also ends here, before PieceAt would wrap below zero.
  if (from >= to) return;
  out.reserve(out.size() + (to - from));
  for (std::size_t i = PieceAt(from); i < pieces_.size() && starts_[i] < to; ++i) {
    const std::size_t begin = std::max(from, starts_[i]) - starts_[i];
    const std::size_t end = std::min(to, starts_[i] + pieces_[i].size()) - starts_[i];
    out.append(pieces_[i].substr(begin, end - begin));
  }
}

}  // namespace toolkit
