/*
 * Times one load of a file and the indexing of its lines, both into new buffers.
 */
#include "bench/OpenFloor.h"

#include <benchmark/benchmark.h>

#include "bench/Timing.h"
#include "platform/MappedBytes.h"
#include "toolkit/core/LineStartIndex.h"
#include "toolkit/core/LineStarts.h"
#include "toolkit/core/ViewText.h"

namespace bench {

double TimeOpenFloor(const std::string& path) {
  platform::MappedBytes text;
  toolkit::LineStartIndex starts;
  Stopwatch clock;
  toolkit::LoadViewText(path, text, {}, toolkit::kKeepNothing);
  // Sized for lines of 64 bytes on average: 6400 bytes of text give 101, an empty text 1.
  starts.Reset(static_cast<toolkit::LineNumber>(text.size() / 64 + 1));
  toolkit::AppendLineStarts(text, 0, text.size(), '\0', starts);
  benchmark::DoNotOptimize(starts.Count());
  return clock.Seconds();
}

}  // namespace bench
