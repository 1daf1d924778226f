#include "toolkit/core/TextStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "toolkit/core/LineStarts.h"

namespace toolkit {

TextStore::TextStore(std::size_t nearby) : nearby_(nearby), bytes_(nearby) {}

platform::MappedBytes TextStore::Assign(platform::MappedBytes text,
                                        std::optional<std::size_t> lineEnds) {
  const std::size_t oldSize = Size();
  BlockBytes old = std::exchange(bytes_, BlockBytes(std::move(text), nearby_));
  bool exact = false;
  try {
    exact = PrepareIndex(oldSize, lineEnds);
    if (!exact) FillIndex();
  } catch (const std::bad_alloc&) {
    // The index found no memory: the text before stays, indexed again in the memory its index
    // had.
    bytes_ = std::move(old);
    indexDropped_ = false;
    starts_.Clear();
    ScanStarts(0, oldSize, '\0', starts_);
    extent_.Recompute(starts_, Size());
    throw;
  }
  indexDropped_ = false;
  platform::MappedBytes memory = old.Release();
  if (exact) {
    // The index has room for every line, so filling it takes no memory: the old text's pages go
    // first, and the two texts and an index are never held at once.
    memory.release();
    FillIndex();
  }
  return memory;
}

void TextStore::DropIndex() noexcept {
  if (indexDropped_) return;
  starts_.ReleaseMemory();
  indexDropped_ = true;
}

void TextStore::RestoreIndex() {
  if (!indexDropped_) return;
  // The same text fits in the memory its index had.
  ScanStarts(0, Size(), '\0', starts_);
  indexDropped_ = false;
}

bool TextStore::TryExtend(platform::MappedBytes& text, std::size_t prefix,
                          platform::MappedBytes& spare) {
  if (prefix > Size() || text.size() < prefix) return false;
  const std::string_view held = bytes_.Joined();
  // An empty text may have no memory at all, which memcmp must not be given even for no bytes.
  if (prefix != 0 && std::memcmp(text.data(), held.data(), prefix) != 0) return false;
  Extend(text, prefix, spare);
  return true;
}

void TextStore::Extend(platform::MappedBytes& text, std::size_t prefix,
                       platform::MappedBytes& spare) {
  // Memory is found before anything changes, so that a failure leaves the text as it was.
  ReserveStartsFor(
      std::string_view(text).substr(std::min(text.size(), prefix == 0 ? 0 : prefix - 1)), 0);
  BlockBytes taken(std::move(text), nearby_);
  const std::size_t goneLongest = DropLinesFrom(prefix);
  spare = bytes_.Release();
  spare.release();
  bytes_ = std::move(taken);
  text.clear();
  IndexFrom(prefix, goneLongest);
}

void TextStore::Splice(std::size_t keep, std::string_view tail) {
  keep = std::min(keep, Size());
  // Memory is found before anything changes, so that a failure leaves the text as it was; a
  // start at `keep` may come back.
  bytes_.Prepare(keep, Size(), tail.size());
  ReserveStartsFor(tail, 1);
  const std::size_t goneLongest = DropLinesFrom(keep);
  bytes_.Replace(keep, Size(), tail);
  IndexFrom(keep, goneLongest);
}

std::size_t TextStore::DropLinesFrom(std::size_t prefix) {
  // Starts before the prefix's end stay; one at its end depends on the byte now behind it.
  // The lines that go may have been the longest; the last one kept keeps its bytes up to the
  // prefix's end and can only grow.
  const LineNumber kept = std::max<LineNumber>(1, starts_.LineAt(prefix == 0 ? 0 : prefix - 1) + 1);
  const BytePosition lastKept = starts_.Start(kept - 1);
  BytePosition goneLongest = starts_.Longest(kept, starts_.Count(), Size());
  // What the last line kept had behind the prefix's end goes too.
  const BytePosition lastEnd = LineEndWithBreak(kept - 1);
  if (lastEnd > prefix) goneLongest = std::max(goneLongest, lastEnd - lastKept);
  starts_.DropFrom(kept);
  return goneLongest;
}

void TextStore::IndexFrom(std::size_t prefix, std::size_t goneLongest) {
  const LineNumber lastKept = LineCount() - 1;
  const std::size_t scanFrom = prefix == 0 ? 0 : prefix - 1;
  ScanStarts(scanFrom, Size(), '\0', starts_);
  extent_.Replaced(starts_, lastKept, goneLongest, Size());
}

void TextStore::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  const std::size_t size = Size();
  to = std::min(to, size);
  from = std::min(from, to);
  // Memory is found before anything changes: room for the breaks of the bytes, the byte in front
  // of them and the one that pairs anew behind them. The bytes find their own.
  ReserveStartsFor(bytes, 2);
  bytes_.Replace(from, to, bytes);

  // Under Shift-JIS the bytes behind the edit may now pair differently, up to the first byte
  // that can be no lead byte: a CR or LF among them may have become a break or stopped being one.
  std::size_t shifted = 0;
  if (platform::ActiveCodePage() == platform::kCodePageShiftJis) {
    std::size_t pos = from + bytes.size();
    while (pos < Size() && platform::IsLeadByte(static_cast<unsigned char>(At(pos)))) ++pos;
    if (pos < Size()) ++pos;
    shifted = pos - (from + bytes.size());
  }

  // Line starts in [from, to + shifted] may change; those behind move by the size difference.
  const auto delta = static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(to - from);
  // Lines [first, last) start in (from - 1, to + shifted]; line 0 never goes.
  const LineNumber first = from == 0 ? 1 : starts_.LineAt(from - 1) + 1;
  const LineNumber last = starts_.LineAt(to + shifted) + 1;
  std::vector<BytePosition> fresh;
  // A start s depends on the bytes at s - 1 and s: scan from the byte before the edit to the
  // end of the inserted bytes, with the byte behind them deciding a CR at the end.
  const std::size_t scanFrom = from == 0 ? 0 : from - 1;
  const std::size_t scanTo = from + bytes.size() + shifted;
  if (scanTo > scanFrom) ScanStarts(scanFrom, scanTo, scanTo < Size() ? At(scanTo) : '\0', fresh);
  const bool sameBreaks =
      static_cast<LineNumber>(fresh.size()) == std::max<LineNumber>(last - first, 0);
  starts_.Replace(first, std::max(first, last), fresh, delta);
  // Typing within a line only lengthens it, and so does anything added at the end; anything
  // else may have shortened the longest line.
  const bool atEnd = to == from && from + bytes.size() == Size();
  const bool withinLine = to == from && sameBreaks &&
                          bytes.find_first_of("\r\n") == std::string_view::npos &&
                          (from == 0 || At(from - 1) != '\r');
  if (atEnd) {
    extent_.Grew(starts_, LineOf(from == 0 ? 0 : from - 1), LineCount(), Size());
  } else if (withinLine) {
    extent_.Grew(starts_, LineOf(from), LineOf(from) + 1, Size());
  } else {
    extent_.Recompute(starts_, Size());
  }
}

BytePosition TextStore::LineEndWithBreak(LineNumber line) const noexcept {
  return line + 1 < LineCount() ? starts_.Start(line + 1) : Size();
}

BytePosition TextStore::LineEnd(LineNumber line) const noexcept {
  BytePosition end = LineEndWithBreak(line);
  const BytePosition start = LineStart(line);
  if (line + 1 < LineCount()) {
    // The break is CR LF, CR or LF.
    --end;
    if (end > start && At(end) == '\n' && At(end - 1) == '\r' && !TrailByteAt(end - 1)) --end;
  }
  return end;
}

bool TextStore::TrailByteAt(std::size_t pos) const noexcept {
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return false;
  std::size_t run = 0;
  while (pos > run && platform::IsLeadByte(static_cast<unsigned char>(At(pos - run - 1)))) ++run;
  return run % 2 == 1;
}

bool TextStore::PrepareIndex(std::size_t oldSize, std::optional<std::size_t> lineEnds) {
  // A text taken over whole is one block.
  const std::string_view text = bytes_.Joined();
  if (!lineEnds && !indexDropped_ && oldSize != 0) {
    // A text like the one before (a log loaded again) fits in the memory its index had, at that
    // text's lines per byte, without a pass to count its lines.
    const double expected = static_cast<double>(LineCount()) * static_cast<double>(Size()) /
                            static_cast<double>(oldSize);
    if (expected <= static_cast<double>(starts_.Capacity())) {
      starts_.Clear();
      return false;
    }
  }
  // Anything else is counted first, so that the index takes the memory it needs and is never
  // copied while it grows; a count the load made saves that pass.
  const auto lines = static_cast<LineNumber>(lineEnds ? *lineEnds : CountLineStarts(text)) + 1;
  const LineNumber room = starts_.RoomFor(lines, Size());
  if (room > starts_.Capacity()) {
    starts_.Reset(room);
  } else {
    starts_.Clear();
  }
  return true;
}

void TextStore::FillIndex() {
  AppendLineStarts(bytes_.View(0, Size()), 0, Size(), '\0', starts_);
  extent_.Recompute(starts_, Size());
}

template <typename Starts>
void TextStore::ScanStarts(std::size_t from, std::size_t to, char next, Starts& starts) const {
  if (from >= to) return;
  // A text in one block (any text but one being edited) is read as it lies, asking no memory:
  // this also indexes the text kept when a new one found no memory.
  if (bytes_.BlockCount() == 1) {
    AppendLineStarts(bytes_.View(0, Size()), from, to, next, starts);
    return;
  }
  const TextPieces pieces = bytes_.Pieces();
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
  const auto lead = [](char c) { return platform::IsLeadByte(static_cast<unsigned char>(c)); };
  std::string context;
  for (std::size_t i = pieces.PieceAt(from); i < pieces.Count() && pieces.PieceStart(i) < to; ++i) {
    const std::size_t start = pieces.PieceStart(i);
    const std::string_view piece = pieces.Piece(i);
    std::size_t scanFrom = std::max(from, start);
    const std::size_t scanTo = std::min(to, start + piece.size());
    if (shiftJis && start > 0) {
      // Whether a byte is a second byte is told by the lead bytes in front of it. Up to the
      // piece's first other byte they reach into the piece before, and are read from a copy.
      std::size_t own = start;
      while (own < scanTo && lead(piece[own - start])) ++own;
      own = std::min(scanTo, own + 1);
      if (scanFrom < own) {
        std::size_t runStart = start;
        while (runStart > 0 && lead(At(runStart - 1))) --runStart;
        context.clear();
        pieces.AppendTo(context, runStart, own);
        AppendLineStarts(context, scanFrom - runStart, own - runStart, own < to ? At(own) : next,
                         starts, runStart);
        scanFrom = own;
      }
    }
    if (scanFrom < scanTo) {
      AppendLineStarts(piece, scanFrom - start, scanTo - start, scanTo < to ? At(scanTo) : next,
                       starts, start);
    }
  }
}

void TextStore::ReserveStartsFor(std::string_view bytes, LineNumber extra) {
  starts_.Reserve(LineCount() + extra + static_cast<LineNumber>(CountLineStarts(bytes)));
}

}  // namespace toolkit
