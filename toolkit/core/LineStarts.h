#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Where the lines of a byte text start. CR LF, a lone CR and a lone LF each end a line, as the
// log view reads them.
namespace toolkit {

// Whether a line starts at `pos`, given the bytes before and at it: behind an LF, or behind a
// CR that no LF follows. Position 0 is not asked for: the first line always starts there.
inline bool IsLineStart(char before, char at) noexcept {
  return before == '\n' || (before == '\r' && at != '\n');
}

// Appends the start of every line but the first of text[from, to) to `starts`, each plus
// `base`; `next` is the byte behind `to` ('\0' at the end of the text), which decides a CR at
// the end of the range. One vectorised pass over the bytes.
void AppendLineStarts(std::string_view text, std::size_t from, std::size_t to, char next,
                      std::uint32_t base, std::vector<std::uint32_t>& starts);

}  // namespace toolkit
