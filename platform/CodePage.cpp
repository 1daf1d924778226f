#include "platform/CodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

unsigned activeCodePage = kCodePageUtf8;

constexpr char16_t kReplacement = u'\uFFFD';

// The names under which locales announce Shift-JIS; Windows' variant included.
bool IsShiftJisCharset(std::string_view name) {
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper == "SHIFT_JIS" || upper == "SJIS" || upper == "CP932" || upper == "WINDOWS-31J";
}

// ---- UTF-8 <-> UTF-16 -------------------------------------------------------------------

// Length of the valid UTF-8 sequence at `pos`, with its code point, or 0 when the bytes there
// do not begin a well-formed sequence (overlong forms, surrogates and values above U+10FFFF
// included).
std::size_t DecodeUtf8At(std::string_view text, std::size_t pos, char32_t& codePoint) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byteAt(pos);
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byteAt(pos + i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (b & 0x3Fu);
  }
  codePoint = value;
  return length;
}

// How many bytes of an invalid sequence one U+FFFD stands for: the longest start of a
// well-formed sequence, at least one byte.
std::size_t InvalidUtf8Length(std::string_view text, std::size_t pos) {
  const unsigned char b0 = static_cast<unsigned char>(text[pos]);
  std::size_t expected = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    expected = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    expected = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    expected = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t length = 1;
  while (length < expected && pos + length < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos + length]);
    if (b < (length == 1 ? low : 0x80) || b > (length == 1 ? high : 0xBF)) break;
    ++length;
  }
  return length;
}

// The bytes of the character, or of the invalid sequence that one U+FFFD stands for, at pos.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  char32_t codePoint = 0;
  const std::size_t length = DecodeUtf8At(text, pos, codePoint);
  return length != 0 ? length : InvalidUtf8Length(text, pos);
}

// The length of the run of ASCII bytes at pos, checked a word at a time: logs are mostly
// ASCII, and a byte loop would make decoding and counting cost several times the read.
std::size_t AsciiRunAt(std::string_view text, std::size_t pos) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const std::size_t start = pos;
#if defined(__SSE2__)
  // 64 bytes a step: their high bits, or-ed, in one mask.
  while (pos + 64 <= text.size()) {
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + pos);
    const __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                     _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
    pos += 64;
  }
#endif
  while (pos + 32 <= text.size()) {
    std::uint64_t words[4];
    std::memcpy(words, text.data() + pos, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
    pos += 32;
  }
  while (pos + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
    pos += 8;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos - start;
}

// Writes at most text.size() units.
std::size_t Utf8ToUtf16(std::string_view text, char16_t* out) {
  char16_t* const start = out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t ascii = AsciiRunAt(text, pos);
    for (std::size_t i = 0; i < ascii; ++i) {
      out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[pos + i]));
    }
    out += ascii;
    pos += ascii;
    if (pos == text.size()) break;
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      *out++ = static_cast<char16_t>(b);
      ++pos;
      continue;
    }
    char32_t codePoint = 0;
    if (const std::size_t length = DecodeUtf8At(text, pos, codePoint); length != 0) {
      if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
      } else {
        *out++ = static_cast<char16_t>(codePoint);
      }
      pos += length;
    } else {
      *out++ = kReplacement;
      pos += InvalidUtf8Length(text, pos);
    }
  }
  return static_cast<std::size_t>(out - start);
}

// What Utf8ToUtf16 would write, counted without writing.
std::size_t Utf8Utf16Length(std::string_view text) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t ascii = AsciiRunAt(text, pos);
    units += ascii;
    pos += ascii;
    if (pos == text.size()) break;
    char32_t codePoint = 0;
    if (const std::size_t length = DecodeUtf8At(text, pos, codePoint); length != 0) {
      units += codePoint >= 0x10000 ? 2 : 1;
      pos += length;
    } else {
      ++units;
      pos += InvalidUtf8Length(text, pos);
    }
  }
  return units;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string result(text.size(), u'\0');
  result.resize(Utf8ToUtf16(text, result.data()));
  return result;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A lone surrogate is no character; it becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                 (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      AppendUtf8(result, codePoint);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(result, kReplacement);
    } else {
      AppendUtf8(result, c);
    }
  }
  return result;
}

// ---- Shift-JIS (932) through iconv --------------------------------------------------------

// glibc's name for Windows' variant of Shift-JIS (0x5C is the backslash, NEC and IBM
// extensions included).
constexpr const char* kIconvShiftJis = "CP932";
// Byte order is spelled out so that char16_t values can be assembled independently of it.
constexpr const char* kIconvUtf16 = "UTF-16LE";

// One conversion descriptor per direction, opened on first use and closed at exit.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~IconvHandle() { iconv_close(handle_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  iconv_t Get() const {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return handle_;
  }

 private:
  iconv_t handle_;
};

// Decodes to UTF-16 in the machine's byte order, for writing into char16_t memory.
const IconvHandle& ShiftJisDecoder() {
  thread_local const IconvHandle handle(
      std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", kIconvShiftJis);
  return handle;
}

const IconvHandle& ShiftJisEncoder() {
  thread_local const IconvHandle handle(kIconvShiftJis, kIconvUtf16);
  return handle;
}

// Runs iconv over the whole input. When the input holds a sequence that cannot be converted
// (or ends inside one), `onError` appends its replacement to the output and says how many
// input bytes it stands for, and the conversion goes on behind them.
template <typename OnError>
std::string ConvertAll(iconv_t cd, std::string_view input, std::size_t outputGuess,
                       OnError onError) {
  std::string output(outputGuess + 16, '\0');
  std::size_t written = 0;
  // iconv's interface takes a non-const input pointer but does not write through it.
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = output.data() + written;
    std::size_t outLeft = output.size() - written;
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    written = output.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      output.resize(output.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: a sequence that does not convert, possibly cut off by the end.
    output.resize(written);
    const std::size_t skipped = onError(output, std::string_view(in, inLeft));
    in += skipped;
    inLeft -= skipped;
    written = output.size();
    output.resize(written + inLeft * 2 + 16);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  output.resize(written);
  return output;
}

// Every Shift-JIS character, and every byte that does not decode, gives one UTF-16 unit, so
// the output never needs more units than the input has bytes. iconv writes the units in the
// machine's own byte order straight into `out`.
std::size_t ShiftJisToUtf16(std::string_view ansi, char16_t* out) {
  const iconv_t cd = ShiftJisDecoder().Get();
  // iconv's interface takes a non-const input pointer but does not write through it.
  char* in = const_cast<char*>(ansi.data());
  std::size_t inLeft = ansi.size();
  char* const outStart = reinterpret_cast<char*>(out);
  char* outNext = outStart;
  std::size_t outLeft = ansi.size() * sizeof(char16_t);
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || outLeft < sizeof(char16_t)) {
      throw std::logic_error("Shift-JIS decoding gave more units than bytes");
    }
    // EILSEQ or EINVAL: a byte that does not decode, possibly a lead byte cut off by the end.
    std::memcpy(outNext, &kReplacement, sizeof(char16_t));
    outNext += sizeof(char16_t);
    outLeft -= sizeof(char16_t);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return static_cast<std::size_t>(outNext - outStart) / sizeof(char16_t);
}

std::u16string ShiftJisToUtf16(std::string_view ansi) {
  std::u16string result(ansi.size(), u'\0');
  result.resize(ShiftJisToUtf16(ansi, result.data()));
  return result;
}

std::string Utf16ToShiftJis(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return ConvertAll(
      ShiftJisEncoder().Get(), bytes, text.size() * 2, [](std::string& out, std::string_view rest) {
        out += '?';
        // A surrogate pair is one character and gets one '?'.
        if (rest.size() >= 4) {
          const auto unitAt = [&](std::size_t i) {
            return static_cast<char16_t>(static_cast<unsigned char>(rest[i]) |
                                         (static_cast<unsigned char>(rest[i + 1]) << 8));
          };
          if (IsHighSurrogate(unitAt(0)) && IsLowSurrogate(unitAt(2))) {
            return std::size_t{4};
          }
        }
        return std::min<std::size_t>(2, rest.size());
      });
}

bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

void InitActiveCodePageFromLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* charset = nl_langinfo(CODESET);
  activeCodePage =
      (charset != nullptr && IsShiftJisCharset(charset)) ? kCodePageShiftJis : kCodePageUtf8;
}

unsigned ActiveCodePage() noexcept { return activeCodePage; }

void SetActiveCodePage(unsigned codePage) {
  if (codePage != kCodePageShiftJis && codePage != kCodePageUtf8) {
    throw std::invalid_argument("unsupported code page " + std::to_string(codePage));
  }
  activeCodePage = codePage;
}

bool IsLeadByte(unsigned char byte) noexcept {
  return activeCodePage == kCodePageShiftJis && IsShiftJisLeadByte(byte);
}

bool CountedTrailByteAt(std::string_view text, std::size_t index) noexcept {
  if (activeCodePage != kCodePageShiftJis || index == 0 || index >= text.size()) return false;
  std::size_t run = 0;
  for (std::size_t i = index; i > 0 && IsShiftJisLeadByte(static_cast<unsigned char>(text[i - 1]));
       --i) {
    ++run;
  }
  return run % 2 == 1;
}

std::size_t CharacterBytesAt(std::string_view text, std::size_t pos) noexcept {
  return pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
}

std::size_t CharacterCut(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  if (activeCodePage == kCodePageUtf8) {
    const auto continuation = [&](std::size_t i) {
      return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    std::size_t back = 0;
    while (back < 3 && back < cut && continuation(cut - back)) ++back;
    const bool leadFound =
        back < cut && (static_cast<unsigned char>(text[cut - back]) & 0xC0) == 0xC0;
    if (back < 3 || leadFound) cut -= back;
  } else if (IsTrailByteAt(text, cut)) {
    --cut;
  }
  return cut;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  return activeCodePage == kCodePageShiftJis ? ShiftJisToUtf16(ansi) : Utf8ToUtf16(ansi);
}

std::size_t AnsiToUtf16(std::string_view ansi, char16_t* out) {
  return activeCodePage == kCodePageShiftJis ? ShiftJisToUtf16(ansi, out) : Utf8ToUtf16(ansi, out);
}

bool IsAscii(std::string_view text) { return AsciiRunAt(text, 0) == text.size(); }

std::size_t Utf16Length(std::string_view ansi) {
  if (activeCodePage != kCodePageShiftJis) return Utf8Utf16Length(ansi);
  // ASCII bytes are one unit each in either code page; the rest is decoded, since whether a
  // pair of bytes makes a character is iconv's to say.
  const std::size_t ascii = AsciiRunAt(ansi, 0);
  if (ascii == ansi.size()) return ascii;
  // Lines are short: their units go to memory kept for the next line. A long one gets its
  // own, so that the kept memory stays small.
  constexpr std::size_t kKeptUnits = 64 * 1024;
  thread_local std::u16string scratch(kKeptUnits, u'\0');
  const std::string_view rest = ansi.substr(ascii);
  if (rest.size() > kKeptUnits) return ascii + ShiftJisToUtf16(rest).size();
  return ascii + ShiftJisToUtf16(rest, scratch.data());
}

void AnsiToUtf16WithOffsets(std::string_view ansi, std::u16string& out,
                            std::vector<std::uint32_t>& offsets) {
  out.resize(ansi.size());
  offsets.clear();
  offsets.reserve(ansi.size() + 1);
  if (activeCodePage == kCodePageShiftJis) {
    out.resize(ShiftJisToUtf16(ansi, out.data()));
    // One unit a character or a byte that does not decode; a lead byte that did not decode
    // stands alone, and its next byte is read on its own.
    std::size_t pos = 0;
    for (const char16_t unit : out) {
      offsets.push_back(static_cast<std::uint32_t>(pos));
      const bool pair = IsShiftJisLeadByte(static_cast<unsigned char>(ansi[pos])) &&
                        pos + 1 < ansi.size() && unit != kReplacement;
      pos += pair ? 2 : 1;
    }
  } else {
    char16_t* next = out.data();
    std::size_t pos = 0;
    while (pos < ansi.size()) {
      const std::size_t length = Utf8CharacterLength(ansi, pos);
      const std::size_t units = Utf8ToUtf16(ansi.substr(pos, length), next);
      for (std::size_t i = 0; i < units; ++i) offsets.push_back(static_cast<std::uint32_t>(pos));
      next += units;
      pos += length;
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
  }
  offsets.push_back(static_cast<std::uint32_t>(ansi.size()));
}

std::string Utf16ToAnsi(std::u16string_view text) {
  return activeCodePage == kCodePageShiftJis ? Utf16ToShiftJis(text) : Utf16ToUtf8(text);
}

std::string Utf8ToAnsi(std::string_view utf8) { return Utf16ToAnsi(Utf8ToUtf16(utf8)); }

std::string AnsiToUtf8(std::string_view ansi) { return Utf16ToUtf8(AnsiToUtf16(ansi)); }

}  // namespace platform
