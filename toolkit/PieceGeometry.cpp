#include "toolkit/PieceGeometry.h"

#include <QChar>
#include <algorithm>
#include <string>
#include <utility>

#include "platform/CodePage.h"
#include "toolkit/CharacterAdvances.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
namespace {

// The bytes decoded at a time: big enough to make the decoder's calls cheap, small enough to
// stay in the cache.
constexpr std::size_t kChunkBytes = 64 * 1024;

constexpr char32_t kZeroWidthJoiner = 0x200D;

// Characters drawn as one with the one before: a piece border there would split them.
bool JoinsPrevious(char32_t c, char32_t previous) {
  if (c == kZeroWidthJoiner || previous == kZeroWidthJoiner) return true;
  if (c >= 0x1F3FB && c <= 0x1F3FF) return true;  // skin tone modifiers
  if (c >= 0x1160 && c <= 0x11FF) return true;    // Hangul medial and final jamo
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// What a layout shows for the characters it would take as breaks (see LineLayouts).
char32_t AsLaidOut(char32_t c) {
  const bool breaks = c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
  return breaks || ShownReplacedInPieces(c) ? 0xFFFD : c;
}

class Pass {
 public:
  Pass(CharacterAdvances& advances, std::size_t pieceBytes, PieceGeometry& geometry)
      : advances_(advances),
        ascii_(advances.Ascii()),
        pieceBytes_(pieceBytes),
        geometry_(geometry) {
    if (geometry_.starts.empty()) {
      geometry_.starts.push_back(0);
      geometry_.xs.push_back(0);
    }
    pieceStart_ = geometry_.starts.back();
    x_ = geometry_.xs.back();
  }

  std::size_t PieceStart() const { return pieceStart_; }

  // The ASCII bytes from bytes[i] on, the first of them at `offset` from the line's start;
  // returns where they end. The common case of a log line, so it keeps to a tight loop.
  std::size_t AsciiRun(const std::string& bytes, std::size_t i, std::size_t offset) {
    for (; i < bytes.size(); ++i, ++offset) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte >= 0x80) break;
      if (offset - pieceStart_ >= pieceBytes_ || byte < 0x20 || byte == 0x7F ||
          previous_ == kZeroWidthJoiner) {
        Character(offset, byte);
        continue;
      }
      x_ += ascii_[byte];
      previous_ = byte;
    }
    return i;
  }

  // A character at `offset` bytes from the line's start.
  void Character(std::size_t offset, char32_t c) {
    const std::size_t inPiece = offset - pieceStart_;
    if ((inPiece >= pieceBytes_ && !JoinsPrevious(c, previous_)) || inPiece >= 4 * pieceBytes_) {
      pieceStart_ = offset;
      geometry_.starts.push_back(static_cast<std::uint32_t>(offset));
      geometry_.xs.push_back(x_);
    }
    previous_ = c;
    x_ = c == u'\t' ? advances_.NextTabStop(x_) : x_ + advances_.Of(AsLaidOut(c));
  }

  void Finish() { geometry_.xs.push_back(x_); }

 private:
  CharacterAdvances& advances_;
  const std::int64_t* ascii_;
  std::size_t pieceBytes_;
  PieceGeometry& geometry_;
  std::size_t pieceStart_ = 0;
  char32_t previous_ = 0;
  std::int64_t x_ = 0;
};

// Decodes bytes[begin, end) and hands its characters to the pass. Unless `last`, the final
// character may be cut off by `end`: it is left for the next call, and its offset returned.
std::size_t DecodeRun(const std::string& bytes, std::size_t begin, std::size_t end, bool last,
                      std::size_t base, Pass& pass, std::u16string& units,
                      std::vector<std::uint32_t>& offsets) {
  platform::AnsiToUtf16WithOffsets(std::string_view(bytes).substr(begin, end - begin), units,
                                   offsets);
  std::size_t u = 0;
  while (u < units.size()) {
    std::size_t next = u + 1;
    while (next < units.size() && offsets[next] == offsets[u]) ++next;
    if (!last && next == units.size()) return begin + offsets[u];
    char32_t c = units[u];
    if (next - u == 2) c = QChar::surrogateToUcs4(units[u], units[u + 1]);
    pass.Character(base + begin + offsets[u], c);
    u = next;
  }
  return end;
}

}  // namespace

PieceGeometry MeasurePieces(const TextStore& store, std::size_t from, std::size_t to,
                            CharacterAdvances& advances, std::size_t pieceBytes,
                            PieceGeometry known) {
  PieceGeometry geometry = std::move(known);
  Pass pass(advances, pieceBytes, geometry);
  const bool utf8 = platform::ActiveCodePage() == platform::kCodePageUtf8;
  std::string bytes;
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  // A known piece starts on a character that nothing before it joins; the pass goes on there.
  std::size_t pos = from + pass.PieceStart();
  while (pos < to) {
    const std::size_t chunkEnd = std::min(to, pos + kChunkBytes);
    const bool lastChunk = chunkEnd == to;
    bytes = store.Copy(pos, chunkEnd);
    const std::size_t base = pos - from;
    std::size_t i = 0;
    if (!utf8) {
      // Second bytes of Shift-JIS characters look like ASCII: the chunk is decoded whole.
      i = DecodeRun(bytes, 0, bytes.size(), lastChunk, base, pass, units, offsets);
    } else {
      while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
          i = pass.AsciiRun(bytes, i, base + i);
          continue;
        }
        // Under UTF-8 an ASCII byte always starts a character, so a run of others decodes
        // on its own.
        std::size_t runEnd = i + 1;
        while (runEnd < bytes.size() && static_cast<unsigned char>(bytes[runEnd]) >= 0x80) {
          ++runEnd;
        }
        const bool cut = runEnd == bytes.size() && !lastChunk;
        const std::size_t done = DecodeRun(bytes, i, runEnd, !cut, base, pass, units, offsets);
        if (done < runEnd) {
          i = done;
          break;
        }
        i = runEnd;
      }
    }
    // A chunk of one cut character would make no progress; it is decoded as it stands.
    if (i == 0) i = DecodeRun(bytes, 0, bytes.size(), true, base, pass, units, offsets);
    pos += i;
  }
  pass.Finish();
  return geometry;
}

}  // namespace toolkit
