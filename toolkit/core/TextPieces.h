#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// A text held in pieces and read in place: the blocks a store keeps its bytes in. Positions run
// over all of them as if they were one. Empty pieces are left out.
class TextPieces {
 public:
  TextPieces() = default;
  // A text of one piece, or of two: the bytes in front of a seam and those behind it.
  TextPieces(std::string_view front, std::string_view back = {});
  explicit TextPieces(const std::vector<std::string_view>& pieces);

  std::size_t Size() const noexcept { return size_; }
  char At(std::size_t pos) const noexcept {
    if (pieces_.size() == 1) return pieces_.front()[pos];
    const std::size_t i = PieceAt(pos);
    return pieces_[i][pos - starts_[i]];
  }

  std::size_t Count() const noexcept { return pieces_.size(); }
  std::string_view Piece(std::size_t i) const noexcept { return pieces_[i]; }
  std::size_t PieceStart(std::size_t i) const noexcept { return starts_[i]; }
  // The piece that holds `pos` (pos < Size()).
  std::size_t PieceAt(std::size_t pos) const noexcept;
  // Appends the bytes of [from, to) to `out`.
  void AppendTo(std::string& out, std::size_t from, std::size_t to) const;

 private:
  void Add(std::string_view piece);

  std::vector<std::string_view> pieces_;
  std::vector<std::size_t> starts_;
  std::size_t size_ = 0;
};

}  // namespace toolkit
