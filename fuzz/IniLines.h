#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// One line of a text with the break that ends it (CR LF, CR, LF or none at the end).
struct Line {
  std::string_view content;
  std::string_view lineBreak;
  bool operator==(const Line&) const = default;
};

inline std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    std::size_t next = end;
    if (end < text.size()) next += text.substr(end, 2) == "\r\n" ? 2 : 1;
    lines.push_back({text.substr(pos, end - pos), text.substr(end, next - end)});
    pos = next;
  }
  return lines;
}

}  // namespace fuzzing
