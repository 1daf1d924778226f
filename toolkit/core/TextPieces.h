#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

// A text held in at most two pieces, read in place: the bytes in front of a gap buffer's gap
// and those behind it. Positions run over both as if they were one.
struct TextPieces {
  std::string_view front;
  std::string_view back;

  std::size_t Size() const noexcept { return front.size() + back.size(); }
  char At(std::size_t pos) const noexcept {
    return pos < front.size() ? front[pos] : back[pos - front.size()];
  }
};

}  // namespace toolkit
