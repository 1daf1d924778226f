#include "toolkit/core/TextStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/CodePage.h"
#include "toolkit/core/LineStarts.h"

namespace toolkit {
namespace {

// The gap an edit opens: typing goes on for a while before the buffer has to grow again.
constexpr std::size_t kMinimumGap = 64 * 1024;

}  // namespace

TextStore::TextStore() = default;

platform::MappedBytes TextStore::Assign(platform::MappedBytes text) {
  MoveGap(Size());
  const std::size_t oldSize = Size();
  const std::size_t oldGap = gapLength_;
  platform::MappedBytes old = std::exchange(buffer_, std::move(text));
  gapStart_ = buffer_.size();
  gapLength_ = 0;
  try {
    Reindex(oldSize);
  } catch (const std::bad_alloc&) {
    // The index found no memory: the text before stays, indexed again in the memory its index
    // had.
    buffer_.swap(old);
    gapStart_ = oldSize;
    gapLength_ = oldGap;
    starts_.Clear();
    AppendLineStarts(std::string_view(buffer_.data(), oldSize), 0, oldSize, '\0', starts_);
    RecomputeLongest();
    throw;
  }
  old.clear();
  return old;
}

bool TextStore::TryExtend(platform::MappedBytes& text, std::size_t prefix,
                          platform::MappedBytes& spare) {
  if (prefix > Size() || text.size() < prefix) return false;
  MoveGap(Size());
  if (std::memcmp(text.data(), buffer_.data(), prefix) != 0) return false;
  Extend(text, prefix, spare);
  return true;
}

void TextStore::Extend(platform::MappedBytes& text, std::size_t prefix,
                       platform::MappedBytes& spare) {
  MoveGap(Size());
  // Memory is found before anything changes, so that a failure leaves the text as it was.
  ReserveStartsFor(
      std::string_view(text).substr(std::min(text.size(), prefix == 0 ? 0 : prefix - 1)), 0);
  const std::size_t goneLongest = DropLinesFrom(prefix);
  spare = std::exchange(buffer_, std::move(text));
  spare.release();
  text.clear();
  gapStart_ = buffer_.size();
  gapLength_ = 0;
  IndexFrom(prefix, goneLongest);
}

void TextStore::Splice(std::size_t keep, std::string_view tail) {
  keep = std::min(keep, Size());
  MoveGap(Size());
  // Memory is found before anything changes, so that a failure leaves the text as it was; a
  // start at `keep` may come back.
  const std::size_t freed = Size() - keep;
  EnsureGap(tail.size() > freed ? tail.size() - freed : 0);
  ReserveStartsFor(tail, 1);
  const std::size_t goneLongest = DropLinesFrom(keep);
  // The bytes behind `keep` join the gap, and the tail goes in front of it.
  gapLength_ += gapStart_ - keep;
  gapStart_ = keep;
  EnsureGap(tail.size());
  // An empty view may have no memory at all, which memcpy must not be given.
  if (!tail.empty()) std::memcpy(buffer_.data() + gapStart_, tail.data(), tail.size());
  gapStart_ += tail.size();
  gapLength_ -= tail.size();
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
  // The gap is at the end: the text is one piece.
  const std::string_view text(buffer_.data(), Size());
  const std::size_t scanFrom = prefix == 0 ? 0 : prefix - 1;
  AppendLineStarts(text, scanFrom, Size(), '\0', starts_);
  if (goneLongest >= longest_) {
    RecomputeLongest();
  } else {
    UpdateLongest(lastKept, LineCount() - 1);
  }
}

void TextStore::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  const std::size_t size = Size();
  to = std::min(to, size);
  from = std::min(from, to);
  // Memory is found before anything changes: room for the breaks of the bytes, the byte in front
  // of them and the one that pairs anew behind them.
  ReserveStartsFor(bytes, 2);
  // The gap grows where it stands (at the end after a load, where nothing has to move), takes
  // the removed bytes, then the inserted ones go in front of it.
  EnsureGap(bytes.size());
  MoveGap(to);
  gapStart_ = from;
  gapLength_ += to - from;
  if (!bytes.empty()) std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
  gapStart_ += bytes.size();
  gapLength_ -= bytes.size();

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
  // end of the inserted bytes, with the byte behind them deciding a CR at the end. The text in
  // front of the gap is one piece, and it begins at a character start.
  const std::size_t scanFrom = from == 0 ? 0 : from - 1;
  const std::size_t scanTo = from + bytes.size() + shifted;
  MoveGap(scanTo);
  if (scanTo > scanFrom) {
    const char next = scanTo < Size() ? At(scanTo) : '\0';
    AppendLineStarts(std::string_view(buffer_.data(), scanTo), scanFrom, scanTo, next, fresh);
  }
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
    UpdateLongest(LineOf(from == 0 ? 0 : from - 1), LineCount() - 1);
  } else if (withinLine) {
    UpdateLongest(LineOf(from), LineOf(from));
  } else {
    RecomputeLongest();
  }
}

std::string TextStore::Copy(std::size_t from, std::size_t to) const {
  std::string out;
  if (to <= from) return out;
  out.resize(to - from);
  char* dest = out.data();
  if (from < gapStart_) {
    const std::size_t n = std::min(to, gapStart_) - from;
    std::memcpy(dest, buffer_.data() + from, n);
    dest += n;
    from += n;
  }
  if (from < to) std::memcpy(dest, buffer_.data() + from + gapLength_, to - from);
  return out;
}

std::string_view TextStore::Contiguous() {
  MoveGap(Size());
  return std::string_view(buffer_.data(), Size());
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

void TextStore::MoveGap(std::size_t pos) {
  if (pos == gapStart_) return;
  char* data = buffer_.data();
  if (pos < gapStart_) {
    std::memmove(data + pos + gapLength_, data + pos, gapStart_ - pos);
  } else {
    std::memmove(data + gapStart_, data + gapStart_ + gapLength_, pos - gapStart_);
  }
  gapStart_ = pos;
}

void TextStore::EnsureGap(std::size_t bytes) {
  if (gapLength_ >= bytes) return;
  const std::size_t tail = buffer_.size() - gapStart_ - gapLength_;
  const std::size_t spare = buffer_.capacity() - buffer_.size();
  std::size_t grow = bytes - gapLength_;
  // The memory behind the text serves first; beyond it the buffer grows by a sixteenth at least,
  // its pages moved rather than its bytes copied.
  grow = spare >= grow ? std::max(grow, std::min(spare, kMinimumGap))
                       : std::max({grow, kMinimumGap, Size() / 16});
  buffer_.resize(buffer_.size() + grow);
  char* data = buffer_.data();
  std::memmove(data + buffer_.size() - tail, data + gapStart_ + gapLength_, tail);
  gapLength_ += grow;
}

void TextStore::Reindex(std::size_t oldSize) {
  MoveGap(Size());
  const std::string_view text(buffer_.data(), Size());
  // A text like the one before (a log loaded again) fits in the memory its index had, at that
  // text's lines per byte. Anything else is counted first, so that the index takes the memory
  // it needs and is never copied while it grows.
  const double expected = oldSize == 0
                              ? 0.0
                              : static_cast<double>(LineCount()) * static_cast<double>(Size()) /
                                    static_cast<double>(oldSize);
  if (oldSize == 0 || expected > static_cast<double>(starts_.Capacity())) {
    starts_.Reset(static_cast<LineNumber>(CountLineStarts(text)) + 1);
  } else {
    starts_.Clear();
  }
  AppendLineStarts(text, 0, Size(), '\0', starts_);
  RecomputeLongest();
}

void TextStore::ReserveStartsFor(std::string_view bytes, LineNumber extra) {
  starts_.Reserve(LineCount() + extra + static_cast<LineNumber>(CountLineStarts(bytes)));
}

void TextStore::UpdateLongest(LineNumber fromLine, LineNumber toLine) {
  longest_ = std::max(longest_, starts_.Longest(fromLine, toLine + 1, Size()));
}

void TextStore::RecomputeLongest() {
  // Measured between starts: the break bytes count too, which is close enough for an extent.
  longest_ = starts_.Longest(0, LineCount(), Size());
}

}  // namespace toolkit
