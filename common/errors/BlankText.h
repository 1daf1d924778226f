#pragma once

#include <string>
#include <string_view>

// Text functions for the active ANSI code page that treat the full-width space as white space
// (0x81 0x40 under Shift-JIS, U+3000 under UTF-8).

// The text without control characters, blanks and full-width spaces at either end.
std::string TrimAllSpaces(std::string_view text);

// True when TrimAllSpaces leaves nothing.
bool IsBlankText(std::string_view text);

// True when text ends with iSub, refusing a match that would begin on the trail byte of a
// double-byte character. Bytes are compared exactly.
bool EndsWithText(std::string_view iSub, std::string_view text);
