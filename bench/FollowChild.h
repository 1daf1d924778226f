#pragma once

#include <cstdint>
#include <string>

namespace bench {

// What one child process measured on one log: it opens the log, follows two 1 KB appends (the
// first one allocates the buffer the next ones reuse) and reloads it as a whole. Its memory peak
// is that of its own process image alone.
struct FollowFigures {
  bool ok = false;
  std::string problem;
  double openSeconds = 0;
  double firstAppendSeconds = 0;
  double appendSeconds = 0;
  double wholeSeconds = 0;
  bool appendRewroteEnd = false;
  double peakBytesPerLogByte = 0;        // growth of the high-water mark over the log's size
  double openPeakBytesPerLogByte = 0;    // the same after the open
  double followPeakBytesPerLogByte = 0;  // the same after the appends, before the whole reload
  double steadyBytesPerLogByte = 0;      // resident memory at the end, after the whole reload
  long long lines = 0;                   // the view's lines at the end
};

// In the parent: runs `self --follow-child path` and reads its figures. The child appends to
// the file.
FollowFigures RunFollowChild(const std::string& self, const std::string& path);

// In the child: prints the figures for the parent.
int FollowChildMain(const std::string& path);

}  // namespace bench
