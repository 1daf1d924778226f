#include "toolkit/core/TextFinder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/CodePage.h"
#include "toolkit/core/PlainScan.h"
#include "toolkit/core/RegexPattern.h"

namespace toolkit {
namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

bool IsShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Under Shift-JIS: whether the byte at `pos` is a second byte, by the run of lead-range bytes
// in front of it.
bool IsTrailByte(const TextPieces& text, std::size_t pos) {
  std::size_t run = 0;
  while (pos > run && IsShiftJisLead(static_cast<unsigned char>(text.At(pos - run - 1)))) ++run;
  return run % 2 == 1;
}

bool AtLineStart(const TextPieces& text, std::size_t pos) {
  return pos == 0 || IsBreak(text.At(pos - 1));
}

// Letters, marks, digits and the underscore, as the engine's Unicode classes see them.
bool IsWordText(std::string_view utf8) {
  static const RegexPattern word("\\A[\\p{L}\\p{M}\\p{N}_]", false);
  return word.Find(utf8, 0, 1, true, true).has_value();
}

// Whether the character that ends at `pos` (before) or starts there (!before) is a word's.
bool IsWordCharacter(const TextPieces& text, std::size_t pos, bool before, bool shiftJis) {
  if (before ? pos == 0 : pos >= text.Size()) return false;
  const auto byte = static_cast<unsigned char>(text.At(before ? pos - 1 : pos));
  if (byte < 0x80) return std::isalnum(byte) != 0 || byte == '_';
  std::size_t from = before ? pos - 1 : pos;
  std::size_t to = from + 1;
  if (shiftJis) {
    if (before && pos >= 2 && IsTrailByte(text, pos - 1)) from = pos - 2;
    if (!before && IsShiftJisLead(byte) && to < text.Size()) ++to;
  } else if (before) {
    while (from > 0 && pos - from < 4 &&
           (static_cast<unsigned char>(text.At(from)) & 0xC0) == 0x80) {
      --from;
    }
  } else {
    while (to < text.Size() && to - from < 4 &&
           (static_cast<unsigned char>(text.At(to)) & 0xC0) == 0x80) {
      ++to;
    }
  }
  std::string bytes;
  for (std::size_t i = from; i < to; ++i) bytes += text.At(i);
  return IsWordText(shiftJis ? platform::AnsiToUtf8(bytes) : bytes);
}

// How much of the text in front of a decoded step the engine is shown, for look-behinds.
constexpr std::size_t kLookBehind = 256;

// Whether the pattern names a line break, and so may match across one.
bool NamesBreak(std::string_view pattern, bool expression) {
  if (pattern.find_first_of("\r\n") != std::string_view::npos) return true;
  if (!expression) return false;
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    const char next = pattern[++i];
    if (next == 'n' || next == 'r' || next == 'R' || next == 'v') return true;
  }
  return false;
}

// The literal as an expression: \Q...\E, with any \E of its own closed and quoted.
std::string Quoted(std::string_view literal) {
  std::string out = "\\Q";
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal.substr(i, 2) == "\\E") {
      out += "\\E\\\\E\\Q";
      ++i;
    } else {
      out += literal[i];
    }
  }
  return out + "\\E";
}

// Where a search for matches starting before `to` may read up to: the end of that line (or
// `reach` further for a pattern that spans lines), never beyond the bytes.
std::size_t SubjectEnd(std::string_view bytes, std::size_t to, bool spansLines) {
  if (to >= bytes.size()) return bytes.size();
  const std::size_t reach = std::min(bytes.size(), to + SearchText::kSeamReach);
  if (spansLines) return reach;
  const char* start = bytes.data() + (to == 0 ? 0 : to - 1);
  const void* lf = std::memchr(start, '\n', reach - static_cast<std::size_t>(start - bytes.data()));
  return lf == nullptr ? reach
                       : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
}

// Shift-JIS bytes as UTF-8, with the source offset of every UTF-8 byte's character and one
// more entry for the end.
void DecodeWithOffsets(std::string_view ansi, std::string& utf8, std::vector<std::size_t>& map) {
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(ansi, units, offsets);
  utf8.clear();
  map.clear();
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const std::size_t source = offsets[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    const std::size_t before = utf8.size();
    platform::AppendUtf8(utf8, c);
    map.insert(map.end(), utf8.size() - before, source);
  }
  map.push_back(ansi.size());
}

}  // namespace

SearchText::SearchText(TextPieces pieces) : pieces_(std::move(pieces)) {
  // Matches starting well inside a piece are searched in place; those starting near the seam
  // between two pieces, in a copy of the bytes around it. Every block holds kSeamReach bytes
  // behind what it owns, or the text's end.
  const std::size_t size = pieces_.Size();
  std::size_t owned = 0;
  for (std::size_t i = 0; i < pieces_.Count() && owned < size; ++i) {
    const std::size_t start = pieces_.PieceStart(i);
    const std::size_t end = start + pieces_.Piece(i).size();
    if (end <= owned) continue;
    const std::size_t inPlaceTo = end == size ? size : end - std::min(end, kSeamReach);
    if (inPlaceTo > owned) {
      blocks_.push_back({pieces_.Piece(i), start, owned, inPlaceTo});
      owned = inPlaceTo;
    }
    if (owned < end) {
      const std::size_t ownTo = std::min(size, end + kSeamReach);
      std::string& seam = seams_.emplace_back();
      pieces_.AppendTo(seam, owned, std::min(size, ownTo + kSeamReach));
      blocks_.push_back({seam, owned, owned, ownTo});
      owned = ownTo;
    }
  }
}

TextFinder::TextFinder(std::string_view pattern, FindOptions options)
    : options_(options), shiftJis_(platform::ActiveCodePage() == platform::kCodePageShiftJis) {
  if (pattern.empty()) {
    fault_ = Fault::EmptyPattern;
    return;
  }
  if (pattern.find('\0') != std::string_view::npos) {
    fault_ = Fault::NulInPattern;
    return;
  }
  // Text in the code page comes back unchanged from Unicode; bytes that are not do not.
  if (platform::Utf16ToAnsi(platform::AnsiToUtf16(pattern)) != pattern) {
    fault_ = Fault::NotText;
    return;
  }
  breaksAllowed_ = NamesBreak(pattern, options.regularExpression);
  const bool ascii = std::all_of(pattern.begin(), pattern.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Plain text is scanned as bytes, except where Unicode case folding has to be asked.
  if (!options.regularExpression && (options.matchCase || ascii || shiftJis_)) {
    plain_ = std::make_unique<PlainScan>(pattern, !options.matchCase, shiftJis_);
    return;
  }
  const std::string utf8 = shiftJis_ ? platform::AnsiToUtf8(pattern) : std::string(pattern);
  std::string expression = options.regularExpression ? utf8 : Quoted(utf8);
  if (options.regularExpression) {
    // Errors are told against the pattern as the user wrote it.
    const RegexPattern bare(expression, !options.matchCase);
    if (!bare.Valid()) {
      fault_ = Fault::BadExpression;
      detail_ = bare.Error();
      return;
    }
  }
  if (options.wholeWords) {
    expression = "(?<![\\p{L}\\p{M}\\p{N}_])(?:" + expression + ")(?![\\p{L}\\p{M}\\p{N}_])";
  }
  regex_ = std::make_unique<RegexPattern>(expression, !options.matchCase);
  if (!regex_->Valid()) {
    fault_ = Fault::BadExpression;
    detail_ = regex_->Error();
  }
}

TextFinder::~TextFinder() = default;

bool TextFinder::AcceptPlain(const TextPieces& text, std::size_t from, std::size_t to) const {
  if (shiftJis_ && IsTrailByte(text, from)) return false;
  if (!options_.wholeWords) return true;
  return !IsWordCharacter(text, from, true, shiftJis_) &&
         !IsWordCharacter(text, to, false, shiftJis_);
}

std::optional<FindMatch> TextFinder::PlainInBlock(const SearchText& text,
                                                  const SearchText::Block& block, std::size_t from,
                                                  std::size_t to) const {
  const std::size_t length = plain_->Length();
  while (from < to) {
    const std::size_t at = plain_->Find(block.bytes, from - block.base, to - block.base);
    if (at == PlainScan::npos) return std::nullopt;
    const std::size_t pos = block.base + at;
    if (AcceptPlain(text.Pieces(), pos, pos + length)) return FindMatch{pos, pos + length};
    from = pos + 1;
  }
  return std::nullopt;
}

std::optional<FindMatch> TextFinder::RegexInBytes(std::string_view bytes, std::size_t base,
                                                  std::size_t from, std::size_t to, bool lineStart,
                                                  bool endsText) const {
  const std::size_t end = SubjectEnd(bytes, to - base, breaksAllowed_);
  const std::string_view subject = bytes.substr(0, end);
  const bool lineEnd = endsText && end == bytes.size();
  std::size_t cur = from - base;
  const std::size_t stop = to - base;
  while (cur < stop) {
    const auto m = regex_->Find(subject, cur, stop, lineStart, lineEnd);
    if (!m) return std::nullopt;
    const std::string_view matched = subject.substr(m->from, m->to - m->from);
    if (breaksAllowed_ || matched.find_first_of("\r\n") == std::string_view::npos) {
      return FindMatch{base + m->from, base + m->to};
    }
    // A match across a break is tried again within the line it starts on.
    const std::size_t lineEndAt = subject.find_first_of("\r\n", m->from);
    if (lineEndAt > m->from) {
      const auto inLine = regex_->Find(subject.substr(0, lineEndAt), m->from,
                                       std::min(stop, lineEndAt), lineStart, true);
      if (inLine) return FindMatch{base + inLine->from, base + inLine->to};
    }
    cur = lineEndAt + 1;
    if (subject[lineEndAt] == '\r' && cur < subject.size() && subject[cur] == '\n') ++cur;
  }
  return std::nullopt;
}

std::optional<FindMatch> TextFinder::RegexDecoded(const SearchText& text,
                                                  const SearchText::Block& block, std::size_t from,
                                                  std::size_t to) const {
  // Only the bytes searched are decoded, a line-bounded step at a time, each from a
  // character's start a little before it, so that the engine sees what stands in front.
  std::string utf8;
  std::vector<std::size_t> map;
  while (from < to) {
    const std::size_t stop = std::min(to, from + kCountStep);
    const std::size_t end = SubjectEnd(block.bytes, stop - block.base, breaksAllowed_);
    std::size_t context = std::max(block.base, from > kLookBehind ? from - kLookBehind : 0);
    while (context < from && IsTrailByte(text.Pieces(), context)) ++context;
    const std::size_t offset = context - block.base;
    DecodeWithOffsets(block.bytes.substr(offset, end - offset), utf8, map);
    const auto unitAt = [&](std::size_t pos) {
      return static_cast<std::size_t>(std::lower_bound(map.begin(), map.end(), pos - context) -
                                      map.begin());
    };
    const std::size_t stopUnit = unitAt(stop);
    const bool endsText = block.base + end == text.Size();
    const auto m = RegexInBytes(utf8, 0, unitAt(from), stopUnit,
                                AtLineStart(text.Pieces(), context), endsText);
    if (m) return FindMatch{context + map[m->from], context + map[m->to]};
    if (stopUnit >= map.size()) return std::nullopt;
    from = context + map[stopUnit];
  }
  return std::nullopt;
}

std::optional<FindMatch> TextFinder::FirstInBlock(const SearchText& text,
                                                  const SearchText::Block& block, std::size_t from,
                                                  std::size_t to) const {
  if (plain_) return PlainInBlock(text, block, from, to);
  // The engine starts on a character.
  const TextPieces& pieces = text.Pieces();
  if (shiftJis_) {
    // The decoder may take a lead byte whose pair is no character alone, and the byte after
    // it as a character of its own; that byte is still no character's start.
    while (from < to) {
      if (IsTrailByte(pieces, from)) ++from;
      if (from >= to) break;
      const auto m = RegexDecoded(text, block, from, to);
      if (!m || !IsTrailByte(pieces, m->from)) return m;
      from = m->from + 1;
    }
    return std::nullopt;
  }
  for (int i = 0;
       i < 3 && from < to && (static_cast<unsigned char>(pieces.At(from)) & 0xC0) == 0x80; ++i) {
    ++from;
  }
  if (from >= to) return std::nullopt;
  return RegexInBytes(block.bytes, block.base, from, to, AtLineStart(pieces, block.base),
                      block.base + block.bytes.size() == text.Size());
}

std::optional<FindMatch> TextFinder::First(const SearchText& text, std::size_t from,
                                           std::size_t to) const {
  if (!Usable()) return std::nullopt;
  to = std::min(to, text.Size());
  for (const SearchText::Block& block : text.Blocks()) {
    const std::size_t f = std::max(from, block.ownFrom);
    const std::size_t t = std::min(to, block.ownTo);
    if (f >= t) continue;
    if (auto m = FirstInBlock(text, block, f, t)) return m;
  }
  return std::nullopt;
}

std::optional<FindMatch> TextFinder::Last(const SearchText& text, std::size_t from,
                                          std::size_t to) const {
  to = std::min(to, text.Size());
  // Steps back from the end; within a step every match start is tried, overlapping or not.
  while (to > from) {
    const std::size_t start = std::max(from, to > kCountStep ? to - kCountStep : 0);
    std::optional<FindMatch> last;
    std::size_t cur = start;
    while (cur < to) {
      const auto m = First(text, cur, to);
      if (!m) break;
      last = m;
      cur = m->from + 1;
    }
    if (last) return last;
    to = start;
  }
  return std::nullopt;
}

std::vector<FindMatch> TextFinder::All(const SearchText& text, std::size_t from, std::size_t to,
                                       std::size_t limit) const {
  std::vector<FindMatch> found;
  while (from < to && found.size() < limit) {
    const auto m = First(text, from, to);
    if (!m) break;
    found.push_back(*m);
    from = std::max(m->to, m->from + 1);
  }
  return found;
}

TextFinder::CountResult TextFinder::Count(
    const SearchText& text, std::size_t from, std::size_t to, std::size_t countBefore,
    const std::atomic<bool>* cancel,
    const std::function<void(std::size_t at, std::size_t count)>& progress) const {
  CountResult result{countBefore, from, false};
  to = std::min(to, text.Size());
  std::size_t cur = from;
  while (cur < to) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      result.resumeAt = cur;
      return result;
    }
    const std::size_t stop = std::min(to, cur + kCountStep);
    while (cur < stop) {
      const auto m = First(text, cur, stop);
      if (!m) {
        cur = stop;
        break;
      }
      ++result.count;
      cur = std::max(m->to, m->from + 1);
    }
    if (progress) progress(cur, result.count);
  }
  result.resumeAt = std::max(cur, to);
  return result;
}

}  // namespace toolkit
