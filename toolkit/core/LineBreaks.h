#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// Turns every CR LF pair, lone CR and lone LF into CR LF. A lead byte of the active code page
// takes the byte after it along unchanged, even a CR or an LF.
std::string AdjustLineBreaks(std::string_view text);

// The same in the text's own buffer, which grows by one byte for each lone CR or LF (and not
// at all when there is none), keeping the memory it has.
void AdjustLineBreaksInPlace(std::string& text);

// The bytes the pass adds: one for each lone CR or LF.
std::size_t LineBreakGrowth(std::string_view text);

// The pass in place when its growth is known already.
void AdjustLineBreaksInPlace(std::string& text, std::size_t growth);

// The pass out of place, appending to `out`. Returns the count of line ends it wrote.
std::size_t AppendAdjustedLineBreaks(std::string_view text, std::string& out);

}  // namespace toolkit
