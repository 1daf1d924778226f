// The text finder under any pattern, options and text, in either code page, with the text split
// into blocks as the log view's store holds it: nothing crashes or hangs, every match lies in the
// text on a character's start, and the split text gives the matches the whole one gives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/CodePage.h"
#include "toolkit/core/TextFinder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  fuzzing::SelectCodePage(data[0]);
  const toolkit::FindOptions options{(data[1] & 1) != 0, (data[1] & 2) != 0, (data[1] & 4) != 0};
  const std::size_t patternLength = std::min<std::size_t>(data[2], size - 4);
  const auto* bytes = reinterpret_cast<const char*>(data + 4);
  const std::string pattern(bytes, patternLength);
  const std::string text(bytes + patternLength, size - 4 - patternLength);
  const std::size_t gap = text.empty() ? 0 : data[3] % (text.size() + 1);
  const std::size_t second = gap + (text.size() - gap) * (data[3] >> 4) / 16;

  const toolkit::TextFinder finder(pattern, options);
  const toolkit::SearchText whole(toolkit::TextPieces{text, {}});
  const std::string_view all(text);
  const toolkit::SearchText split(toolkit::TextPieces(std::vector<std::string_view>{
      all.substr(0, gap), all.substr(gap, second - gap), all.substr(second)}));
  const std::vector<toolkit::FindMatch> found = finder.All(whole, 0, text.size(), 64);
  FUZZ_CHECK(finder.All(split, 0, text.size(), 64) == found);
  for (const toolkit::FindMatch& m : found) {
    FUZZ_CHECK(m.from < m.to && m.to <= text.size());
    FUZZ_CHECK(!platform::IsTrailByteAt(text, m.from));
  }
  const auto last = finder.Last(split, 0, text.size());
  FUZZ_CHECK(last.has_value() == !found.empty());
  if (last) FUZZ_CHECK(last->from >= found.back().from);
  return 0;
}
