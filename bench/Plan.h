#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchLogs.h"
#include "bench/FollowChild.h"
#include "bench/GrowChild.h"
#include "bench/PeerViewer.h"

namespace bench {

// The sizes and sample counts of a run: the full run measures the targets' sizes, the smoke run
// small ones (it only shows that everything runs), and --big adds the gigabyte.
struct Plan {
  bool smoke = false;
  bool big = false;
  std::int64_t large = 100 * kMegabyte;  // the targets' 100 MB
  std::int64_t small = 1 * kMegabyte;    // the 1 KB append's 1 MB
  std::int64_t singleLine = 50 * kMegabyte;
  std::int64_t huge = 1000 * kMegabyte;
  std::int64_t rotated = 250 * kMegabyte;  // the followed log rotated while a screen reader listens
  // Logs beyond 4 GiB, opened and followed in a child each under --big.
  std::vector<std::int64_t> beyondFourGigabytes;
  // A log followed from empty as a writer fills it at a rate (none when 0).
  std::int64_t grownFromEmpty = 0;
  std::int64_t growthPerSecond = 10 * kMegabyte;
  // The line lengths of the caret frames.
  std::vector<std::int64_t> lineLengths = {100, 2000, 8000, kMegabyte, 50 * kMegabyte};

  static Plan Make(bool smoke, bool big);
  int Opens() const { return smoke ? 2 : 5; }
  int Appends() const { return smoke ? 3 : 15; }
  int Frames() const { return smoke ? 5 : 60; }
  int Keystrokes() const { return smoke ? 5 : 30; }
};

// The name a sample is kept under: what it is and the log's size.
inline std::string Figure(const std::string& what, std::int64_t bytes) {
  return what + "@" + std::to_string(bytes);
}

// The figures measured outside the benchmark library: the peer viewer and the child processes.
struct OtherFigures {
  std::string peerProblem;  // why the peer was not measured, when it was not
  std::optional<PeerRun> peerOnLog;
  std::optional<PeerRun> peerOnEmptyFile;
  std::map<std::int64_t, FollowFigures> follow;  // by log size
  FollowFigures followShortLines;                // the large size in lines of eight bytes
  std::optional<GrowFigures> grown;
  // The peer on the first log beyond 4 GiB, once.
  std::optional<PeerRun> peerOnBigLog;
  std::string peerOnBigLogProblem;
  double loadBefore = 0;
  double loadAfter = 0;
};

class Summary;

// The targets, judged from the samples and the other figures.
void AddTargets(Summary& summary, const Plan& plan, const OtherFigures& other);

}  // namespace bench
