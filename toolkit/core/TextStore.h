#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MappedBytes.h"
#include "toolkit/core/BlockBytes.h"
#include "toolkit/core/LineStartIndex.h"
#include "toolkit/core/LongestLine.h"
#include "toolkit/core/TextPieces.h"
#include "toolkit/core/TextPositions.h"

namespace toolkit {

// The bytes of a text view, held once, with the start of every line and the longest line. CR LF,
// a lone CR and a lone LF each end a line (under Shift-JIS not when it is a character's second
// byte). The bytes sit in blocks, so an edit costs what it changes plus moving at most a little
// of its block; the line starts behind an edit move by its size. This class keeps the three
// parts in step: which starts an edit touches, and how the bytes behind it pair anew under
// Shift-JIS. Positions are byte offsets; a line index runs from 0 to LineCount() - 1.
class TextStore {
 public:
  // `nearby`: how many bytes an edit moves within its block before splitting it.
  explicit TextStore(std::size_t nearby = BlockBytes::kNearby);

  std::size_t Size() const noexcept { return bytes_.Size(); }
  bool Empty() const noexcept { return Size() == 0; }

  // Takes the text over as a whole, with its memory; gives back the memory of the text before
  // (empty), for the caller to reuse. Throws std::bad_alloc when memory runs out, and then holds
  // the text it had, as every change does. `lineEnds`, the count of the text's line ends when
  // the caller has it, sizes the index without a pass to count them.
  platform::MappedBytes Assign(platform::MappedBytes text,
                               std::optional<std::size_t> lineEnds = std::nullopt);
  // Assign for bytes the store copies.
  void Assign(std::string_view text) { Assign(platform::MappedBytes(text)); }
  // Gives the memory of the line index back while a new text is read to take this one's place;
  // the bytes stay. Until Assign or RestoreIndex the store knows only line 0.
  void DropIndex() noexcept;
  // Indexes the text again after DropIndex, in the memory its index had.
  void RestoreIndex();

  // When the text begins with the first `prefix` bytes held, takes it over in place of all
  // that is held, at the cost of comparing the prefix and indexing what follows it; `spare`
  // receives the old memory. Otherwise changes nothing and returns false.
  bool TryExtend(platform::MappedBytes& text, std::size_t prefix, platform::MappedBytes& spare);
  // TryExtend for a text known to begin with the held prefix: no comparison.
  void Extend(platform::MappedBytes& text, std::size_t prefix, platform::MappedBytes& spare);
  // Keeps the first `keep` bytes and puts `tail` behind them, at the cost of the tail.
  void Splice(std::size_t keep, std::string_view tail);

  // Replaces [from, to) by `bytes`.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes);

  char At(std::size_t pos) const noexcept { return bytes_.At(pos); }
  // A copy of [from, to).
  std::string Copy(std::size_t from, std::size_t to) const { return bytes_.Copy(from, to); }
  // [from, to) in place, when it lies in one block (else empty): reading without a copy.
  std::string_view View(std::size_t from, std::size_t to) const noexcept {
    return bytes_.View(from, to);
  }
  // The whole text as it lies, block by block: reading without a copy, valid until the next
  // change.
  TextPieces Pieces() const { return bytes_.Pieces(); }
  // The whole text in one piece: the blocks are joined. Throws std::bad_alloc, with the text as
  // it was, when memory runs out.
  std::string_view Contiguous() { return bytes_.Joined(); }

  LineNumber LineCount() const noexcept { return starts_.Count(); }
  BytePosition LineStart(LineNumber line) const noexcept { return starts_.Start(line); }
  // Where the line's bytes end, before its break.
  BytePosition LineEnd(LineNumber line) const noexcept;
  // Where the next line starts (the end of the text for the last one).
  BytePosition LineEndWithBreak(LineNumber line) const noexcept;
  // The line that holds `pos` (the last line for the end of the text).
  LineNumber LineOf(BytePosition pos) const noexcept { return starts_.LineAt(pos); }
  // The longest line in bytes, its break included.
  std::size_t LongestLine() const noexcept { return extent_.Length(); }

 private:
  // Drops the line starts from `prefix` on; gives the longest of the lines that went.
  std::size_t DropLinesFrom(std::size_t prefix);
  // Appends the line starts that text[from, to) holds, as AppendLineStarts does, reading the
  // blocks in place.
  template <typename Starts>
  void ScanStarts(std::size_t from, std::size_t to, char next, Starts& starts) const;
  // Indexes the text from `prefix` on.
  void IndexFrom(std::size_t prefix, std::size_t goneLongest);
  // Whether the byte at `pos` is the second byte of a double-byte character.
  bool TrailByteAt(std::size_t pos) const noexcept;
  // Finds the memory to index the whole text; `oldSize` is the size of the text indexed before.
  // True when the index then has room for every line, so that FillIndex takes no memory.
  bool PrepareIndex(std::size_t oldSize, std::optional<std::size_t> lineEnds);
  // Indexes the whole text, one block, into the index PrepareIndex made ready.
  void FillIndex();
  // Room in the index for the starts the bytes add, and `extra` more.
  void ReserveStartsFor(std::string_view bytes, LineNumber extra);

  std::size_t nearby_;
  BlockBytes bytes_;
  LineStartIndex starts_;
  bool indexDropped_ = false;
  toolkit::LongestLine extent_;
};

}  // namespace toolkit
