#include "toolkit/core/ViewText.h"

#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileReading.h"
#include "toolkit/core/AdjustedMatch.h"
#include "toolkit/core/FilePieces.h"
#include "toolkit/core/LineBreaks.h"

namespace toolkit {

void ThrowMemoCapacityError() {
  throw Exception(platform::Utf8ToAnsi("文字列の大きさがメモの制限を越えました"));
}

void CheckViewLineLengths(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data())
                      : text.size();
    if (end - start > kMaxViewLineBytes) {
      // Only a CR can still break this stretch into short enough lines.
      std::size_t run = 0;
      for (std::size_t i = start; i < end; ++i) {
        run = text[i] == '\r' ? 0 : run + 1;
        if (run > kMaxViewLineBytes) ThrowMemoCapacityError();
      }
    }
    start = end + 1;
  }
}

std::string LoadViewText(const std::string& path) {
  std::string text;
  LoadViewText(path, text);
  return text;
}

namespace {

// Room behind a loaded text, so that the marker line and the user's typing fit without moving
// the whole text to new memory.
constexpr std::size_t kRoomBehind = 64 * 1024;

// Gives the buffer room for `bytes` without the string's doubling growth: a big buffer gets what
// it needs and a sixteenth more, for the line-break pass and for the next loads of a growing
// log. What the buffer held is of no more use.
void MakeRoom(std::string& text, std::size_t bytes) {
  text.clear();
  if (text.capacity() >= bytes) return;
  std::string fresh;
  fresh.reserve(bytes + bytes / 16);  // from empty, the request is what is allocated
  text.swap(fresh);
}

// Mapped memory grows in place or by moving its pages: nothing is copied.
void MakeRoom(platform::MappedBytes& text, std::size_t bytes) {
  text.clear();
  text.reserve(bytes + bytes / 16);
}

// Where the bytes of a load go. While they are the same as those shown, nothing is written:
// once they part, either the load keeps the shown start and gathers only what follows (when the
// start reaches `keepAtLeast`), or it gathers the whole text, the shown start copied first.
template <typename Buffer>
class LoadTarget {
 public:
  LoadTarget(Buffer& text, std::string_view shown, std::size_t keepAtLeast, std::size_t fileBytes,
             const std::function<void()>& beforeWholeText)
      : text_(text),
        shown_(shown),
        keepAtLeast_(keepAtLeast),
        fileBytes_(fileBytes),
        beforeWholeText_(beforeWholeText) {
    matching_ = keepAtLeast_ != kKeepNothing && keepAtLeast_ > 0 && !shown_.empty();
    text_.clear();
    if (!matching_) GatherWholeText();
  }

  // Whether the bytes so far are those shown, and the shown bytes they have not reached.
  bool Matching() const noexcept { return matching_; }
  std::string_view Unmatched() const noexcept { return shown_.substr(same_); }
  // Takes the next piece of the load as the next `bytes` of the shown text, found equal.
  void Skip(std::size_t bytes) noexcept { same_ += bytes; }
  // How long the text made so far is.
  BytePosition Position() const noexcept { return matching_ ? same_ : kept_ + text_.size(); }

  // Takes the next piece, its line breaks already adjusted.
  void Add(std::string_view piece) {
    if (!matching_) {
      text_.append(piece);
      return;
    }
    const std::size_t comparable = std::min(piece.size(), shown_.size() - same_);
    std::size_t equal = 0;
    if (std::memcmp(piece.data(), shown_.data() + same_, comparable) == 0) {
      equal = comparable;
    } else {
      while (piece[equal] == shown_[same_ + equal]) ++equal;
    }
    same_ += equal;
    if (equal == piece.size()) return;
    Part();
    text_.append(piece.substr(equal));
  }

  // The bytes of the shown text kept at the start of the result, 0 when `text` holds it whole.
  std::size_t Finish() {
    if (matching_) Part();
    return kept_;
  }

 private:
  std::size_t WholeText() const { return fileBytes_ + fileBytes_ / 16 + kRoomBehind; }

  void Part() {
    matching_ = false;
    if (same_ >= keepAtLeast_) {
      kept_ = same_;
    } else {
      GatherWholeText();
      text_.append(shown_.substr(0, same_));
    }
  }

  void GatherWholeText() {
    if (beforeWholeText_) beforeWholeText_();
    MakeRoom(text_, WholeText());
  }

  Buffer& text_;
  std::string_view shown_;
  std::size_t keepAtLeast_;
  std::size_t fileBytes_;
  const std::function<void()>& beforeWholeText_;
  bool matching_ = false;
  std::size_t same_ = 0;
  std::size_t kept_ = 0;
};

template <typename Buffer>
LoadedText LoadInto(const std::string& path, Buffer& text, std::string_view shown,
                    std::size_t keepAtLeast, std::span<const LoadCheckpoint> known,
                    const std::function<void()>& beforeWholeText) {
  try {
    platform::SharedReadFile file(path);
    const std::uint64_t size = file.SizeAtOpening();
    if (size > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    LoadTarget<Buffer> target(text, shown, keepAtLeast, static_cast<std::size_t>(size),
                              beforeWholeText);
    thread_local PieceBuffer piece;
    thread_local std::string adjusted;
    char* const readInto = piece.ReadTarget();
    std::size_t carried = 0;
    std::uint64_t offset = 0;
    LoadCheckpoints checkpoints;
    checkpoints.reserve(static_cast<std::size_t>(size / kCheckpointBytes) + 1);
    if (target.Matching() && known.size() > 1) {
      // The stretches of the file that still give the text shown are confirmed on several
      // threads at once; the reading goes on from the last of them.
      const std::size_t confirmed = ConfirmedCheckpoint(file, shown, known, ConfirmingThreads());
      if (confirmed > 0) {
        checkpoints.assign(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(confirmed));
        offset = known[confirmed].fileOffset;
        target.Skip(known[confirmed].textOffset);
      }
    }
    // Counted only while the text is gathered from the first byte on.
    std::optional<std::size_t> lineEnds;
    if (!target.Matching()) lineEnds = 0;
    for (;;) {
      if (carried == 0 && offset % kCheckpointBytes == 0) {
        checkpoints.push_back({offset, target.Position()});
      }
      const std::size_t got = file.ReadAt(readInto, kPieceBytes, offset);
      offset += got;
      std::string_view chunk(readInto - carried, carried + got);
      if (target.Matching()) {
        // While the file is what is shown, the piece is compared as it lies: nothing is copied,
        // and the NUL is looked for in the same pass. A piece that differs is made again below.
        const std::size_t waiting = got == 0 ? 0 : BytesToHoldBack(chunk);
        const std::string_view whole = chunk.substr(0, chunk.size() - waiting);
        const AdjustedMatch match = MatchAdjustedLineBreaks(whole, target.Unmatched());
        target.Skip(match.shownBytes);
        if (match.matches) {
          if (got == 0 || match.textBytes < whole.size()) break;
          std::memmove(readInto - waiting, whole.data() + whole.size(), waiting);
          carried = waiting;
          continue;
        }
        // The lines that agree are taken as they lie; the piece is made again from where they
        // end, as a log that grew has its new lines in its last piece.
        chunk.remove_prefix(match.textBytes);
      }
      // The view ends at the first NUL, and what comes after it cannot change the line breaks
      // in front of it, so the reading stops there too.
      const void* nul = std::memchr(chunk.data(), '\0', chunk.size());
      const bool last = got == 0 || nul != nullptr;
      if (nul != nullptr) {
        chunk =
            chunk.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - chunk.data()));
      }
      const std::size_t waiting = last ? 0 : BytesToHoldBack(chunk);
      adjusted.clear();
      const std::size_t ends =
          AppendAdjustedLineBreaks(chunk.substr(0, chunk.size() - waiting), adjusted);
      if (lineEnds) *lineEnds += ends;
      target.Add(adjusted);
      if (last) break;
      std::memmove(readInto - waiting, chunk.data() + chunk.size() - waiting, waiting);
      carried = waiting;
    }
    return {target.Finish(), lineEnds, std::move(checkpoints)};
  } catch (const std::bad_alloc&) {
    ThrowMemoCapacityError();
  }
}

}  // namespace

void LoadViewText(const std::string& path, std::string& text) {
  LoadViewText(path, text, {}, kKeepNothing);
}

std::size_t LoadViewText(const std::string& path, std::string& text, std::string_view shown,
                         std::size_t keepAtLeast) {
  return LoadInto(path, text, shown, keepAtLeast, {}, {}).kept;
}

LoadedText LoadViewText(const std::string& path, platform::MappedBytes& text,
                        std::string_view shown, std::size_t keepAtLeast,
                        std::span<const LoadCheckpoint> known,
                        const std::function<void()>& beforeWholeText) {
  return LoadInto(path, text, shown, keepAtLeast, known, beforeWholeText);
}

}  // namespace toolkit
