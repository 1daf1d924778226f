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
  if (start < text.size() && platform::IsTrailByteAt(text, start)) return false;
  return text.substr(start) == iSub;
}
