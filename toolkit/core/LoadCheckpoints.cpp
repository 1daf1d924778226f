#include "toolkit/core/LoadCheckpoints.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "platform/Processors.h"
#include "toolkit/core/AdjustedMatch.h"
#include "toolkit/core/FilePieces.h"

namespace toolkit {
namespace {

// Whether the file's bytes from `from` to `to` give the text's bytes between them, read and
// compared as the load does it, piece by piece, and end with nothing held back.
bool StretchGivesText(const platform::SharedReadFile& file, std::string_view shown,
                      const LoadCheckpoint& from, const LoadCheckpoint& to, PieceBuffer& piece) {
  if (to.fileOffset <= from.fileOffset || to.textOffset < from.textOffset ||
      to.textOffset > shown.size()) {
    return false;
  }
  char* const readInto = piece.ReadTarget();
  std::uint64_t offset = from.fileOffset;
  BytePosition held = from.textOffset;
  std::size_t carried = 0;
  while (offset < to.fileOffset) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, to.fileOffset - offset));
    const std::size_t got = file.ReadAt(readInto, want, offset);
    if (got == 0) return false;  // the file is shorter now
    offset += got;
    const std::string_view chunk(readInto - carried, carried + got);
    const std::size_t waiting = BytesToHoldBack(chunk);
    const std::string_view whole = chunk.substr(0, chunk.size() - waiting);
    const AdjustedMatch match =
        MatchAdjustedLineBreaks(whole, shown.substr(held, to.textOffset - held));
    if (!match.matches || match.textBytes < whole.size()) return false;
    held += match.shownBytes;
    std::memmove(readInto - waiting, whole.data() + whole.size(), waiting);
    carried = waiting;
  }
  return carried == 0 && held == to.textOffset;
}

void LowerTo(std::atomic<std::size_t>& value, std::size_t candidate) noexcept {
  std::size_t seen = value.load(std::memory_order_relaxed);
  while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

}  // namespace

std::size_t ConfirmedCheckpoint(const platform::SharedReadFile& file, std::string_view shown,
                                std::span<const LoadCheckpoint> known, unsigned threads) {
  if (known.size() < 2 || known.front() != LoadCheckpoint{}) return 0;
  const std::size_t stretches = known.size() - 1;
  // The first stretch found not to give the text; those behind it need no more reading.
  std::atomic<std::size_t> firstFailed{stretches};
  const auto confirm = [&](std::size_t first, std::size_t end) noexcept {
    try {
      PieceBuffer piece;
      for (std::size_t i = first; i < end; ++i) {
        if (i >= firstFailed.load(std::memory_order_relaxed)) return;
        bool gives = false;
        try {
          gives = StretchGivesText(file, shown, known[i], known[i + 1], piece);
        } catch (...) {
          // A read that fails here fails again, and is reported, when the caller reads on.
        }
        if (!gives) {
          LowerTo(firstFailed, i);
          return;
        }
      }
    } catch (...) {
      LowerTo(firstFailed, first);  // no memory for a piece: nothing of it is confirmed
    }
  };

  const std::size_t shares = std::clamp<std::size_t>(threads, 1, stretches);
  const auto bound = [&](std::size_t share) { return stretches * share / shares; };
  std::vector<std::thread> helpers;
  std::size_t started = 1;  // the shares taken: this thread's and one a helper
  try {
    helpers.reserve(shares - 1);
    for (; started < shares; ++started)
      helpers.emplace_back(confirm, bound(started), bound(started + 1));
  } catch (const std::exception&) {
    // No thread, or no memory for one: this thread reads the shares none took.
  }
  confirm(0, bound(1));
  confirm(bound(started), stretches);
  for (std::thread& helper : helpers) helper.join();
  return firstFailed.load();
}

unsigned ConfirmingThreads() { return std::min(platform::UsableProcessors(), 8u); }

}  // namespace toolkit
