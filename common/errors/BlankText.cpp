#include "common/errors/BlankText.h"

#include "platform/CodePage.h"

namespace {

std::string_view FullWidthSpace() {
  return platform::ActiveCodePage() == platform::kCodePageShiftJis ? "\x81\x40" : "\xE3\x80\x80";
}

// Removes control characters and blanks (bytes 0 to 32) from both ends.
void TrimBlanks(std::string_view& text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
}

// Whether the byte just behind the text would be a trail byte: the run of lead-range bytes at
// the text's end is odd in length. Never under a code page that is not a double-byte one.
bool EndsInLoneLeadByte(std::string_view text) {
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return false;
  std::size_t run = 0;
  for (std::size_t i = text.size();
       i > 0 && platform::IsLeadByte(static_cast<unsigned char>(text[i - 1])); --i) {
    ++run;
  }
  return run % 2 == 1;
}

}  // namespace

std::string TrimAllSpaces(std::string_view text) {
  const std::string_view space = FullWidthSpace();
  TrimBlanks(text);
  while (text.starts_with(space)) {
    text.remove_prefix(space.size());
    TrimBlanks(text);
  }
  while (EndsWithText(space, text)) {
    text.remove_suffix(space.size());
    TrimBlanks(text);
  }
  return std::string(text);
}

bool IsBlankText(std::string_view text) { return TrimAllSpaces(text).empty(); }

bool EndsWithText(std::string_view iSub, std::string_view text) {
  if (text.size() < iSub.size()) return false;
  const std::size_t start = text.size() - iSub.size();
  if (start < text.size()) {
    if (platform::IsTrailByteAt(text, start)) return false;
  } else if (EndsInLoneLeadByte(text)) {
    // An empty iSub matches just behind the text; that position, too, is refused when it
    // would be the trail byte of a double-byte character.
    return false;
  }
  return text.substr(start) == iSub;
}
