#pragma once

#include <cstdint>
#include <string>

namespace bench {

// What one child process measured on one log. It times the open floor first (reading, the
// line-break pass and the index into fresh memory) and sets its memory peak back; then it opens
// the log, follows two 1 KB appends (the first one allocates the buffer the next ones reuse)
// and reloads it as a whole, its memory peak being that of its own process image alone; then
// it times frames of scrolling and typing, and with the window gone, the exact check of a 1 KB
// append. Times in seconds.
struct FollowFigures {
  bool ok = false;
  std::string problem;
  double openFloorSeconds = 0;
  double openSeconds = 0;
  double firstAppendSeconds = 0;
  double appendSeconds = 0;
  double checkSeconds = 0;  // median of the exact checks
  double wholeSeconds = 0;
  bool appendRewroteEnd = false;
  double peakBytesPerLogByte = 0;        // growth of the high-water mark over the log's size
  double openPeakBytesPerLogByte = 0;    // the same after the open
  double followPeakBytesPerLogByte = 0;  // the same after the appends, before the whole reload
  double steadyBytesPerLogByte = 0;      // resident memory at the end, after the whole reload
  long long lines = 0;                   // the view's lines at the end
  // Median and worst frame of each kind.
  struct Frames {
    double median = 0;
    double worst = 0;
  };
  Frames scroll;
  Frames typeMiddle;
  Frames typeEnd;
};

// In the parent: runs `self --follow-child path` and reads its figures. The child appends to
// the file.
FollowFigures RunFollowChild(const std::string& self, const std::string& path);

// In the child: prints the figures for the parent.
int FollowChildMain(const std::string& path);

}  // namespace bench
