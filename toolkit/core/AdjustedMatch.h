#pragma once

#include <cstddef>
#include <string_view>

// Whether a file's bytes are the text a log view shows, compared as they lie: the view holds
// them line-broken (AppendAdjustedLineBreaks) and cut at the first NUL, and a reload that only
// has to confirm that the start is unchanged need not make that text again.
namespace toolkit {

struct AdjustedMatch {
  bool matches = false;        // the adjusted text is the start of `shown`
  std::size_t textBytes = 0;   // the bytes of `text` in front of its first NUL
  std::size_t shownBytes = 0;  // the bytes of `shown` it matched: the adjusted text's size
};

// Compares `text`, cut at its first NUL and line-broken, with the start of `shown`, in one pass
// over both. `text` begins at a character start, as for AppendAdjustedLineBreaks. When they
// differ, textBytes and shownBytes give a start that they agree on and that ends at a line end,
// as a rule the last one in front of the difference (0 and 0 when none is known): the rest of
// `text` starts a line there, and only the rest needs adjusting to find out more.
AdjustedMatch MatchAdjustedLineBreaks(std::string_view text, std::string_view shown);

}  // namespace toolkit
