#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace toolkit {

// The integer text rule shared by INI integer reads and the spin edit: leading spaces, one
// optional sign, then either "$", "x", "X", "0x" or "0X" with hexadecimal digits (a 32-bit
// pattern read as signed) or decimal digits within the signed 32-bit range, up to the end of
// the text. Anything else rejects the text.
std::optional<std::int32_t> ParseIntegerText(std::string_view text) noexcept;

}  // namespace toolkit
