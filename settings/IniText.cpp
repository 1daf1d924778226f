/*
 * Looks up and edits INI text held in memory and touches no file itself. FindIniValue and
 * SetIniValue both cut the text into classified lines with SplitLines, let Locate pick the header
 * and key lines, and then work with byte offsets into the original text, so that bytes outside the
 * edit are copied unchanged. The line records hold views into that text, which must outlive them.
 * Searches for a character and comparisons of names step by whole characters of the code page,
 * because the second byte of a pair can look like "]" or a letter. SetIniValue does not test its
 * arguments; IsWritableIniEntry is the separate test for that.
 */
#include "settings/IniText.h"

#include <cstddef>
#include <vector>

#include "platform/CodePage.h"

namespace settings {
namespace {

// CR and LF are left out on purpose: they end lines, so trimming must not swallow them.
bool IsBlank(char ch) noexcept { return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f'; }

// Independent of the locale: "Q" (81) becomes "q" (113), while bytes above 127 stay as they are.
char FoldAscii(char ch) noexcept {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

enum class LineKind { kOther, kSection, kKey };

struct IniLine {
  // Offsets count from the start of the whole text, not of the line, so SetIniValue can cut the
  // text with them directly. contentEnd equals next when the last line has no break.
  std::size_t begin = 0;
  std::size_t contentEnd = 0;  // where the line break begins
  std::size_t next = 0;        // after the line break
  LineKind kind = LineKind::kOther;
  std::string_view name;  // section or key, blanks removed
  // Set for key lines. The range leaves out the blanks around the value; for "a=  " it is empty
  // and lies at the end of the line.
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

IniLine ClassifyLine(std::string_view text, std::size_t begin, std::size_t contentEnd,
                     std::size_t next) {
  IniLine line;
  line.begin = begin;
  line.contentEnd = contentEnd;
  line.next = next;
  const std::string_view content = text.substr(begin, contentEnd - begin);
  const std::string_view trimmed = TrimIniBlanks(content);
  if (trimmed.empty() || trimmed.front() == ';') return line;
  if (trimmed.front() == '[') {
    // Text behind the "]" is ignored, so "[APP] x" is still the header of APP. The "[" is at 0, so
    // close is at least 1 and close - 1 cannot wrap; "[]" gives an empty name.
    const std::size_t close = FindIniChar(trimmed, ']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = TrimIniBlanks(trimmed.substr(1, close - 1));
    }
    // "[" without "]" is junk, not a key, so that it cannot hide a header.
    return line;
  }
  // Searched in the untrimmed content, so that the position can be added to begin.
  const std::size_t equals = FindIniChar(content, '=');
  if (equals == std::string_view::npos) return line;
  line.kind = LineKind::kKey;
  line.name = TrimIniBlanks(content.substr(0, equals));
  // For "  a = 5 " beginning at offset 10, the "=" is at 4; the value range shrinks from 5..8 to
  // 6..7 and is stored as 16..17.
  std::size_t valueBegin = equals + 1;
  std::size_t valueEnd = content.size();
  while (valueBegin < valueEnd && IsBlank(content[valueBegin])) ++valueBegin;
  while (valueEnd > valueBegin && IsBlank(content[valueEnd - 1])) --valueEnd;
  line.valueBegin = begin + valueBegin;
  line.valueEnd = begin + valueEnd;
  return line;
}

// CR LF, LF and a lone CR all end a line; the last line may have no break.
std::vector<IniLine> SplitLines(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t begin = 0;
  // Empty text gives no lines, and a final break adds no empty line after it. "a\r\nb" gives one
  // line with begin 0, contentEnd 1, next 3 and one with 3, 4, 4.
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    std::size_t next;
    if (end == std::string_view::npos) {
      end = next = text.size();
    } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      next = end + 2;
    } else {
      next = end + 1;
    }
    lines.push_back(ClassifyLine(text, begin, end, next));
    begin = next;
  }
  return lines;
}

// In text with mixed breaks the first one decides. The results are literals, so they do not depend
// on the lifetime of the text.
std::string_view LineBreakOf(std::string_view text) noexcept {
  const std::size_t pos = text.find_first_of("\r\n");
  if (pos == std::string_view::npos) return "\r\n";
  if (text[pos] == '\n') return "\n";
  if (pos + 1 < text.size() && text[pos + 1] == '\n') return "\r\n";
  return "\r";
}

// Where the section and the key are: indexes into the lines, or -1.
struct IniPlace {
  std::ptrdiff_t header = -1;
  std::ptrdiff_t key = -1;
  std::ptrdiff_t lastKey = -1;  // last key line of the section
};

// Both names must come in trimmed, as the names in the lines are. Key lines before the first
// header are passed over. For "[A]", "x=1", ";c", "y=2", "[B]" a search for key z in A gives
// header 0, key -1 and lastKey 3.
IniPlace Locate(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
  IniPlace place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    const auto index = static_cast<std::ptrdiff_t>(i);
    if (line.kind == LineKind::kSection) {
      if (place.header >= 0) break;  // the first section of that name ends here
      if (IniNamesEqual(line.name, section)) place.header = index;
    } else if (line.kind == LineKind::kKey && place.header >= 0) {
      place.lastKey = index;
      if (place.key < 0 && IniNamesEqual(line.name, key)) place.key = index;
    }
  }
  return place;
}

// Lead and trail byte ranges overlap, so a last byte that looks like a lead byte may be the second
// half of a complete character; the second test rules that out.
bool EndsInHalfCharacter(std::string_view text) noexcept {
  return !text.empty() && platform::IsLeadByte(static_cast<unsigned char>(text.back())) &&
         !platform::IsTrailByteAt(text, text.size() - 1);
}

}  // namespace

bool IniNamesEqual(std::string_view a, std::string_view b) noexcept {
  // The loop uses positions of a in b, so the sizes must be equal first.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t bytes = platform::CharacterBytesAt(a, i);
    if (bytes == 2) {
      // Compare the whole character as it is; its second byte may look like a letter.
      if (a.compare(i, 2, b, i, 2) != 0) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i += bytes;
  }
  return true;
}

std::string_view TrimIniBlanks(std::string_view text) noexcept {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The text has to begin on a character boundary, otherwise the walk is out of step with the pairs.
std::size_t FindIniChar(std::string_view text, char ch) noexcept {
  for (std::size_t i = 0; i < text.size(); i += platform::CharacterBytesAt(text, i)) {
    if (text[i] == ch) return i;
  }
  return std::string_view::npos;
}

bool IsWritableIniEntry(std::string_view section, std::string_view key, std::string_view value) {
  const auto hasLineBreak = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  // "=" in a section and "]" in a key are allowed, since the first nonblank character decides what
  // kind of line it is.
  if (FindIniChar(section, ']') != std::string_view::npos) return false;
  if (FindIniChar(key, '=') != std::string_view::npos) return false;
  // A lead byte at the end of a name would take the "]" or "=" written after it along.
  if (EndsInHalfCharacter(TrimIniBlanks(section)) || EndsInHalfCharacter(TrimIniBlanks(key)))
    return false;
  const std::string_view trimmedKey = TrimIniBlanks(key);
  // An empty key passes: "=value" is read back as a key line with an empty name.
  return trimmedKey.empty() || (trimmedKey.front() != '[' && trimmedKey.front() != ';');
}

// The result is a view into text and must not outlive it. "key=" gives an empty value, a missing
// key or section gives nullopt.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
  const std::vector<IniLine> lines = SplitLines(text);
  const IniPlace place = Locate(lines, TrimIniBlanks(section), TrimIniBlanks(key));
  if (place.key < 0) return std::nullopt;
  const IniLine& line = lines[static_cast<std::size_t>(place.key)];
  return text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  section = TrimIniBlanks(section);
  key = TrimIniBlanks(key);
  const std::vector<IniLine> lines = SplitLines(text);
  const IniPlace place = Locate(lines, section, key);
  const std::string_view lineBreak = LineBreakOf(text);
  std::string result;
  // Beyond the names and the value at most 11 bytes are added: four CR LF breaks, "[", "]" and
  // "=". One allocation is therefore enough.
  result.reserve(text.size() + section.size() + key.size() + value.size() + 16);

  // Blanks around the old value survive: "a = 1 " set to 25 becomes "a = 25 ".
  if (place.key >= 0) {
    const IniLine& line = lines[static_cast<std::size_t>(place.key)];
    result.append(text.substr(0, line.valueBegin));
    result.append(value);
    result.append(text.substr(line.valueEnd));
    return result;
  }

  if (place.header >= 0) {
    // Comments and empty lines behind the last key stay behind the new one, so the gap before the
    // next header is kept.
    const std::ptrdiff_t after = place.lastKey >= 0 ? place.lastKey : place.header;
    const IniLine& line = lines[static_cast<std::size_t>(after)];
    const bool hasBreak = line.next > line.contentEnd;
    result.append(text.substr(0, line.next));
    // Without a final break the new line gets one in front and none behind: "[A]\r\nx=1" becomes
    // "[A]\r\nx=1\r\ny=2".
    if (!hasBreak) result.append(lineBreak);
    result.append(key).append("=").append(value);
    if (hasBreak) {
      // A lone CR straight before an LF of the text would join with it into one break.
      const bool joins = lineBreak == "\r" && text.substr(line.next).starts_with('\n');
      result.append(joins ? "\r\n" : lineBreak);
    }
    result.append(text.substr(line.next));
    return result;
  }

  result.append(text);
  if (!lines.empty()) {
    const IniLine& last = lines.back();
    if (last.next == last.contentEnd) result.append(lineBreak);
    // A last line that is already blank serves as the separator, so no second empty line is added.
    const std::string_view content = text.substr(last.begin, last.contentEnd - last.begin);
    if (!TrimIniBlanks(content).empty()) {
      // An empty line between; an LF straight after a final lone CR would only join it.
      result.append(result.back() == '\r' && lineBreak == "\n" ? "\r\n" : lineBreak);
    }
  }
  result.append("[").append(section).append("]").append(lineBreak);
  result.append(key).append("=").append(value).append(lineBreak);
  return result;
}

}  // namespace settings
