#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "toolkit/core/LineStartIndex.h"
#include "toolkit/core/TextPositions.h"

// Where the lines of a byte text start. CR LF, a lone CR and a lone LF each end a line, as the
// log view reads them; under Shift-JIS a CR or LF that is the second byte of a double-byte
// character ends none, as the line-break pass leaves it inside that character.
namespace toolkit {

// Appends the start of every line but the first of text[from, to) to `starts`; `next` is the byte
// behind `to` ('\0' at the end of the text), which decides a CR at the end of the range. `text`
// must begin at a character start (the text's own start), so that a break byte can be told from a
// second byte. Positions in `text` count from `base`. One vectorised pass over the bytes.
void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      LineStartIndex& starts, BytePosition base = 0);
void AppendLineStarts(std::string_view text, BytePosition from, BytePosition to, char next,
                      std::vector<BytePosition>& starts, BytePosition base = 0);

// How many starts AppendLineStarts(text, 0, text.size(), '\0', ...) appends, so that an index
// can be made exactly as big as it needs; under Shift-JIS it may count a second byte too, never
// fewer than there are.
std::size_t CountLineStarts(std::string_view text) noexcept;

}  // namespace toolkit
