#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// Turns every CR LF pair, lone CR and lone LF into CR LF. A lead byte of the active code page
// takes the byte after it along unchanged, even a CR or an LF.
std::string AdjustLineBreaks(std::string_view text);

// The same in the text's own buffer, which grows by one byte for each lone CR or LF (and not
// at all when there is none), keeping the memory it has.
void AdjustLineBreaksInPlace(std::string& text);

}  // namespace toolkit
