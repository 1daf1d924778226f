// Trimming with the full-width space rules, under Shift-JIS and UTF-8: the result is a piece
// of the text, only blanks, control characters and full-width spaces are cut from its ends,
// no such character is left at either end, and trimming again changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/BlankText.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::string_view FullWidthSpace() {
  return platform::ActiveCodePage() == platform::kCodePageShiftJis ? "\x81\x40" : "\xE3\x80\x80";
}

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when the text is made only of bytes 0-32 and full-width spaces.
bool OnlySpaces(std::string_view text) {
  while (!text.empty()) {
    if (IsControlOrBlank(text.front())) {
      text.remove_prefix(1);
    } else if (text.starts_with(FullWidthSpace())) {
      text.remove_prefix(FullWidthSpace().size());
    } else {
      return false;
    }
  }
  return true;
}

// Under Shift-JIS, whether the byte at `index` is the second byte of a double-byte character,
// reading the text from its start.
bool StartsInsideCharacter(std::string_view text, std::size_t index) {
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return false;
  std::size_t pos = 0;
  while (pos < index) pos += fuzzing::IsShiftJisLead(static_cast<unsigned char>(text[pos])) ? 2 : 1;
  return pos != index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::SelectCodePage(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string trimmed = TrimAllSpaces(text);

  const std::size_t at = trimmed.empty() ? text.size() : text.find(trimmed);
  FUZZ_CHECK(at != std::string_view::npos);
  FUZZ_CHECK(IsBlankText(text) == trimmed.empty());
  if (trimmed.empty()) {
    FUZZ_CHECK(OnlySpaces(text));
    return 0;
  }
  // The first occurrence may not be the one kept, but the cut ends are blanks either way.
  std::size_t keptAt = at;
  while (!OnlySpaces(text.substr(0, keptAt)) || !OnlySpaces(text.substr(keptAt + trimmed.size()))) {
    keptAt = text.find(trimmed, keptAt + 1);
    FUZZ_CHECK(keptAt != std::string_view::npos);
  }
  FUZZ_CHECK(!IsControlOrBlank(trimmed.front()) && !IsControlOrBlank(trimmed.back()));
  FUZZ_CHECK(!trimmed.starts_with(FullWidthSpace()));
  // A trailing full-width space stays only when it begins on the second byte of a character.
  if (trimmed.ends_with(FullWidthSpace())) {
    FUZZ_CHECK(StartsInsideCharacter(trimmed, trimmed.size() - FullWidthSpace().size()));
  }
  FUZZ_CHECK(TrimAllSpaces(trimmed) == trimmed);
  return 0;
}
