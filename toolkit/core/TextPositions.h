#pragma once

#include <cstddef>
#include <cstdint>

// The widths of places in a text view. A log may outgrow 4 GiB and four billion lines, so both
// are 64-bit; they are narrowed only where Qt counts in int.
namespace toolkit {

static_assert(sizeof(std::size_t) == 8, "positions are 64-bit");

// A byte offset in a text, or a count of bytes.
using BytePosition = std::size_t;
// A zero-based line index, or a count of lines; signed, as the line before the first (-1) is
// asked for.
using LineNumber = std::int64_t;
// A byte offset as the edit control's messages take and give it: -1 stands for none.
using CharIndex = std::int64_t;

}  // namespace toolkit
