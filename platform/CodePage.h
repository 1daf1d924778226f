#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The active ANSI code page: every text of the program is a byte string in it. It comes from
// the locale's character set: Shift-JIS gives 932, anything else UTF-8.
namespace platform {

inline constexpr unsigned kCodePageShiftJis = 932;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Reads the locale (setlocale(LC_CTYPE, "") and nl_langinfo(CODESET)) and makes its character
// set the active code page. Called once at start-up.
void InitActiveCodePageFromLocale();

unsigned ActiveCodePage() noexcept;

// Tests set the code page explicitly; only the two values above are accepted.
void SetActiveCodePage(unsigned codePage);

// True for a byte that begins a double-byte character under the active code page
// (0x81-0x9F and 0xE0-0xFC under 932; never under UTF-8).
bool IsLeadByte(unsigned char byte) noexcept;

// True when the byte at `index` is the second byte of a double-byte character: the run of
// lead-range bytes directly before it, counted back to the first byte outside that range or
// to the start of the text, is odd in length.
bool CountedTrailByteAt(std::string_view text, std::size_t index) noexcept;
inline bool IsTrailByteAt(std::string_view text, std::size_t index) noexcept {
  // Behind a byte below 0x81, which leads no character in either code page, without a call: the
  // line-break passes ask this at every line end.
  if (index == 0 || index >= text.size() || static_cast<unsigned char>(text[index - 1]) < 0x81) {
    return false;
  }
  return CountedTrailByteAt(text, index);
}

// The bytes of the character at `pos` when a text is walked character by character: two for a
// lead byte with a byte after it (whatever that byte is), else one.
std::size_t CharacterBytesAt(std::string_view text, std::size_t pos) noexcept;

// The longest start of the text of at most `limit` bytes that does not end in half a character.
// Under UTF-8 a cut steps back over at most three continuation bytes, and only to the lead byte
// they belong to: a longer run of them is no character and is cut as bytes.
std::size_t CharacterCut(std::string_view text, std::size_t limit) noexcept;

// Conversions at the boundary to Unicode. Bytes that do not decode become U+FFFD; characters
// the code page cannot hold become '?'. Neither ever fails.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

// AnsiToUtf16 into the caller's memory, which must hold ansi.size() units: no character takes
// more UTF-16 units than bytes. Returns the number of units written.
std::size_t AnsiToUtf16(std::string_view ansi, char16_t* out);

// The number of units AnsiToUtf16 gives, without keeping them.
std::size_t Utf16Length(std::string_view ansi);
// True when every byte is ASCII, one UTF-16 unit each in either code page.
bool IsAscii(std::string_view text);

// AnsiToUtf16 that also tells, for every unit written, the offset of the byte its character
// starts at; `offsets` ends with one more entry, ansi.size().
void AnsiToUtf16WithOffsets(std::string_view ansi, std::u16string& out,
                            std::vector<std::uint32_t>& offsets);

// The program's own texts are written as UTF-8 in the source; this gives them in the active
// code page.
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// Appends a code point to UTF-8 text.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
