#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/FileReading.h"
#include "toolkit/core/TextPositions.h"

// Places where a load of a file stood between two pieces with nothing held back: the file's
// bytes in front of `fileOffset` gave the text's bytes in front of `textOffset`. The next load
// of a followed log confirms the stretches between them each on its own, on several threads,
// instead of comparing the whole log with the text shown one piece after the other.
namespace toolkit {

struct LoadCheckpoint {
  std::uint64_t fileOffset = 0;
  BytePosition textOffset = 0;
  friend bool operator==(const LoadCheckpoint&, const LoadCheckpoint&) = default;
};
using LoadCheckpoints = std::vector<LoadCheckpoint>;

// A load records a checkpoint wherever a piece begins at a multiple of this in the file with
// nothing held back.
inline constexpr std::uint64_t kCheckpointBytes = 4 << 20;

// The last of `known` up to which the file still gives `shown`: every stretch in front of it,
// read from the file, cut at a NUL and line-broken, is the text between its checkpoints, and
// it ends with nothing held back. `known` counts only when it starts at {0, 0}; otherwise, and
// when it has fewer than two checkpoints, the answer is 0. The stretches are shared among up to
// `threads` threads (the calling one among them). Failures to read leave a stretch unconfirmed,
// for the caller's own reading to meet them.
std::size_t ConfirmedCheckpoint(const platform::SharedReadFile& file, std::string_view shown,
                                std::span<const LoadCheckpoint> known, unsigned threads);

// The threads a load confirms its stretches on: the processors it may run on, up to 8.
unsigned ConfirmingThreads();

}  // namespace toolkit
