#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A log followed from empty as a writer fills it: a thread writes ~100-byte lines at a steady
// rate while the window reloads the log at the follow interval, each reload painted. Its memory
// peak is that of its own process image alone, against the log's final size.
struct GrowFigures {
  bool ok = false;
  std::string problem;
  double peakBytesPerLogByte = 0;
  double steadyBytesPerLogByte = 0;
  long long logBytes = 0;
  long long lines = 0;
  int reloads = 0;
  double medianReloadSeconds = 0;
  double worstReloadSeconds = 0;
  double seconds = 0;  // from the open to the last reload
};

// In the parent: runs `self --grow-child path bytes bytesPerSecond`; the child makes the file.
GrowFigures RunGrowChild(const std::string& self, const std::string& path, std::int64_t bytes,
                         std::int64_t bytesPerSecond);

// In the child: prints the figures for the parent.
int GrowChildMain(const std::string& path, std::int64_t bytes, std::int64_t bytesPerSecond);

}  // namespace bench
