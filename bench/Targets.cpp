// The targets of the log view's performance, each judged by a figure or a ratio of this run.
#include <cstdio>
#include <utility>

#include "bench/Plan.h"
#include "bench/Summary.h"
#include "bench/Timing.h"

namespace bench {
namespace {

// In seconds, like the samples it is compared with. The row labels spell it out as "16 ms" by
// hand, so both have to change together.
constexpr double kFrameBudget = 0.016;

std::string Join(const std::string& a, const std::string& b) { return a + "; " + b; }

// The two decimals are for reading only; verdicts use the unrounded value. A peak of 1.204 prints
// as "1.20 B/B" and still misses a limit of 1.2.
std::string PerByte(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f B/B", value);
  return text;
}

// Turns the figures in TheSamples into rows of the summary. Samples are looked up by Figure(name,
// bytes), so name and size must be those the sample was recorded under; a mismatch shows up as a
// missing row, not as an error. The summary is held by reference and must outlive the judge.
class Judge {
 public:
  explicit Judge(Summary& summary) : summary_(summary) {}

  // A median against a median, judged by their ratio.
  void Ratio(const std::string& target, const std::string& ours, const std::string& floor,
             std::int64_t bytes, const std::string& floorLabel, double limit) {
    const Samples& s = TheSamples();
    // Median gives 0 for a name without samples, so a / b means nothing unless both sides are
    // there. Summary::Judge ignores the quotient when this is false.
    const bool measured = s.Has(Figure(ours, bytes)) && s.Has(Figure(floor, bytes));
    const double a = s.Median(Figure(ours, bytes));
    const double b = s.Median(Figure(floor, bytes));
    // With 3 s against a floor of 2 s the ratio shows as "1.50x" and is met at a limit of 2.
    summary_.Judge(target, Join(Duration(a), floorLabel + " " + Duration(b)),
                   measured ? Times(a / b) : "", measured, a / b, limit);
  }

  // A median judged by its own size.
  void Within(const std::string& target, const std::string& name, std::int64_t bytes, double limit,
              const std::string& extra = "") {
    const Samples& s = TheSamples();
    const double value = s.Median(Figure(name, bytes));
    // The extra text stands beside the median for comparison and takes no part in the verdict.
    summary_.Judge(target, extra.empty() ? Duration(value) : Join(Duration(value), extra), "",
                   s.Has(Figure(name, bytes)), value, limit);
  }

  // Frames: the median and the worst; the worst is judged, as every frame should make it.
  void Frames(const std::string& target, const std::string& name, std::int64_t bytes) {
    const Samples& s = TheSamples();
    const std::string key = Figure(name, bytes);
    const double worst = s.Worst(key);
    // One slow frame is enough to miss: 59 frames of 4 ms and one of 17 ms have a median of 4 ms,
    // yet 0.017 is over 0.016.
    summary_.Judge(target,
                   "median " + Duration(s.Median(key)) + ", worst " + Duration(worst) + " of " +
                       std::to_string(s.Count(key)),
                   "", s.Has(key), worst, kFrameBudget);
  }

 private:
  Summary& summary_;
};

// Sets the median open of the large log against the peer's launch. A peer that was not measured
// gives a skipped row, one that failed a missing row; of the two, only the failure makes
// AnyMissing true.
void PeerTargets(Summary& summary, const Plan& plan, const OtherFigures& other) {
  const Samples& s = TheSamples();
  const std::string size = SizeName(plan.large);
  const std::string target = "first open of " + size + " vs the peer's launch to idle [<= 1x]";
  if (!other.peerOnLog) {
    summary.Add(target, "peer not measured: " + other.peerProblem, "", Verdict::kSkipped);
    return;
  }
  const PeerRun& peer = *other.peerOnLog;
  if (!peer.ok) {
    summary.Add(target, "peer failed: " + peer.problem, "", Verdict::kMissing);
    return;
  }
  const double ours = s.Median(Figure("open", plan.large));
  std::string figure = Duration(ours) + "; peer " + Duration(peer.wallSeconds) + " wall, " +
                       Duration(peer.cpuSeconds) + " CPU";
  if (other.peerOnEmptyFile && other.peerOnEmptyFile->ok) {
    figure += " (empty file: " + Duration(other.peerOnEmptyFile->wallSeconds) + " wall, " +
              Duration(other.peerOnEmptyFile->cpuSeconds) + " CPU)";
  }
  // Only wall time is judged; the CPU ratio is printed beside it. Opening in 2 s against a peer's
  // 4 s wall and 1.6 s CPU reads "0.50x wall, 1.25x CPU" and is met.
  summary.Judge(target, figure,
                Times(ours / peer.wallSeconds) + " wall, " + Times(ours / peer.cpuSeconds) + " CPU",
                s.Has(Figure("open", plan.large)), ours / peer.wallSeconds, 1.0);
}

// The count is only printed. Callers pass it as a literal, whereas Judge::Frames takes it from the
// samples.
std::string FramesFigure(const FollowFigures::Frames& frames, int count) {
  return "median " + Duration(frames.median) + ", worst " + Duration(frames.worst) + " of " +
         std::to_string(count);
}

// What the child of a log beyond 4 GiB timed against its own floors, and its frames.
void BeyondFourGigabytes(Summary& summary, const Plan& plan, const OtherFigures& other,
                         std::int64_t bytes, const FollowFigures& f) {
  const std::string size = SizeName(bytes);
  // The rows judged on the child's figures all hang on f.ok: after a failed run they are missing
  // together, whatever the numbers hold.
  summary.Judge("first open of " + size + " vs open floor, same child [<= 2x]",
                Join(Duration(f.openSeconds), "floor " + Duration(f.openFloorSeconds)),
                Times(f.openSeconds / f.openFloorSeconds), f.ok, f.openSeconds / f.openFloorSeconds,
                2.0);
  summary.Judge("1 KB append at " + size + " (the second) vs exact check [<= 1.5x]",
                Join(Duration(f.appendSeconds), "check " + Duration(f.checkSeconds)),
                Times(f.appendSeconds / f.checkSeconds), f.ok, f.appendSeconds / f.checkSeconds,
                1.5);
  summary.Judge("vertical scroll frame, random places in " + size + " [<= 16 ms]",
                FramesFigure(f.scroll, 60), "", f.ok, f.scroll.worst, kFrameBudget);
  summary.Judge("typing a character into " + size + ", caret mid-text [<= 16 ms]",
                FramesFigure(f.typeMiddle, 30), "", f.ok, f.typeMiddle.worst, kFrameBudget);
  summary.Judge("typing a character into " + size + ", caret at the end [<= 16 ms]",
                FramesFigure(f.typeEnd, 30), "", f.ok, f.typeEnd.worst, kFrameBudget);
  // The peer row goes with the first size of the list only. front() needs a list that is not
  // empty, which holds when bytes was taken from it.
  if (bytes != plan.beyondFourGigabytes.front()) return;
  const std::string target = "first open of " + size + " vs the peer's launch to idle [<= 1x]";
  // The outcomes are those of PeerTargets, but our side is the child's openSeconds instead of a
  // median from TheSamples.
  if (!other.peerOnBigLog) {
    summary.Add(target, "peer not measured: " + other.peerOnBigLogProblem, "", Verdict::kSkipped);
  } else if (!other.peerOnBigLog->ok) {
    summary.Add(target, "peer failed: " + other.peerOnBigLog->problem, "", Verdict::kMissing);
  } else {
    const PeerRun& peer = *other.peerOnBigLog;
    summary.Judge(target,
                  Duration(f.openSeconds) + "; peer " + Duration(peer.wallSeconds) + " wall, " +
                      Duration(peer.cpuSeconds) + " CPU",
                  Times(f.openSeconds / peer.wallSeconds) + " wall, " +
                      Times(f.openSeconds / peer.cpuSeconds) + " CPU",
                  f.ok, f.openSeconds / peer.wallSeconds, 1.0);
  }
}

void GrownTarget(Summary& summary, const Plan& plan, const OtherFigures& other) {
  const std::string target = "peak memory following a log from empty to " +
                             SizeName(plan.grownFromEmpty) + " at " +
                             SizeName(plan.growthPerSecond) + "/s [<= 1.2 B per log byte]";
  if (!other.grown) {
    summary.Add(target, "not run (needs --big)", "", Verdict::kSkipped);
    return;
  }
  const GrowFigures& g = *other.grown;
  // Only the peak is judged; the steady memory, the counts and the reload times are there to be
  // read.
  summary.Judge(target,
                g.ok ? PerByte(g.peakBytesPerLogByte) + " (steady " +
                           PerByte(g.steadyBytesPerLogByte) + ") of " + std::to_string(g.logBytes) +
                           " bytes, " + std::to_string(g.lines) + " lines; " +
                           std::to_string(g.reloads) + " reloads in " + Duration(g.seconds) +
                           ", median " + Duration(g.medianReloadSeconds) + ", worst " +
                           Duration(g.worstReloadSeconds)
                     : g.problem,
                "", g.ok, g.peakBytesPerLogByte, 1.2);
}

// Takes its figures from other, not from TheSamples, and finds each log size by its exact byte
// count.
void FollowTargets(Summary& summary, const Plan& plan, const OtherFigures& other) {
  // This run has no skipped case: if it is not ok, its row is missing.
  const FollowFigures& shortLines = other.followShortLines;
  summary.Judge(
      "peak memory at " + SizeName(plan.large) + " of 8-byte lines [<= 2.1 B per log byte]",
      shortLines.ok ? PerByte(shortLines.peakBytesPerLogByte) : shortLines.problem, "",
      shortLines.ok, shortLines.peakBytesPerLogByte, 2.1);
  std::vector<std::int64_t> sizes = {plan.large, plan.huge};
  sizes.insert(sizes.end(), plan.beyondFourGigabytes.begin(), plan.beyondFourGigabytes.end());
  for (const std::int64_t bytes : sizes) {
    const std::string size = SizeName(bytes);
    const std::string memoryTarget = "peak memory at " + size + " [<= 2.1 B per log byte]";
    const std::string followTarget = size + " opens and follows (fresh process)";
    const auto found = other.follow.find(bytes);
    // A size with no entry gets two skipped rows that stand for all its targets. An entry that is
    // there but failed goes on below and yields missing rows instead.
    if (found == other.follow.end()) {
      summary.Add(memoryTarget, "not run (needs --big)", "", Verdict::kSkipped);
      summary.Add(followTarget, "not run (needs --big)", "", Verdict::kSkipped);
      continue;
    }
    const FollowFigures& f = found->second;
    // For a log of 1,000 bytes the limits from here on allow 2,100 bytes at this peak, 1,200 while
    // opening or following, and 1,100 after a whole reload.
    summary.Judge(memoryTarget, f.ok ? PerByte(f.peakBytesPerLogByte) : f.problem, "", f.ok,
                  f.peakBytesPerLogByte, 2.1);
    summary.Judge("peak memory opening " + size + " [<= 1.2 B per log byte]",
                  f.ok ? PerByte(f.openPeakBytesPerLogByte) : f.problem, "", f.ok,
                  f.openPeakBytesPerLogByte, 1.2);
    summary.Judge("peak memory following " + size + " [<= 1.2 B per log byte]",
                  f.ok ? PerByte(f.followPeakBytesPerLogByte) : f.problem, "", f.ok,
                  f.followPeakBytesPerLogByte, 1.2);
    summary.Judge("steady memory after a whole reload of " + size + " [<= 1.1 B per log byte]",
                  f.ok ? PerByte(f.steadyBytesPerLogByte) : f.problem, "", f.ok,
                  f.steadyBytesPerLogByte, 1.1);
    const std::string figure =
        "open " + Duration(f.openSeconds) + ", 1 KB appends " + Duration(f.firstAppendSeconds) +
        " then " + Duration(f.appendSeconds) +
        (f.appendRewroteEnd ? " (end rewrite)" : " (WHOLE REPLACEMENT)") + ", whole reload " +
        Duration(f.wholeSeconds) + ", " + std::to_string(f.lines) + " lines";
    // Added directly, as the verdict rests on a flag and not on a number: a run that worked is met
    // when appendRewroteEnd is set and missed otherwise, however fast it was. A failed run shows
    // its problem text as the figure.
    summary.Add(followTarget, f.ok ? figure : f.problem, "",
                !f.ok                ? Verdict::kMissing
                : f.appendRewroteEnd ? Verdict::kMet
                                     : Verdict::kMissed);
    // plan.huge itself stops at the rows above; only larger sizes are also set against their
    // floors and frame budget.
    if (bytes > plan.huge) BeyondFourGigabytes(summary, plan, other, bytes, f);
  }
  GrownTarget(summary, plan, other);
}

}  // namespace

// The order of the calls here is the order of the printed table. Limits are written twice, in the
// label and as the argument that is judged, so a change to one needs the other.
void AddTargets(Summary& summary, const Plan& plan, const OtherFigures& other) {
  Judge judge(summary);
  const std::string large = SizeName(plan.large);
  const std::string small = SizeName(plan.small);

  PeerTargets(summary, plan, other);
  judge.Ratio("first open of " + large + " vs read + line breaks + index [<= 2x]", "open",
              "open-floor", plan.large, "floor", 2.0);

  // The first string of each pair is the sample name and must match the recorded one; the second
  // is only shown.
  const char* policies[][2] = {
      {"append-top", "Always top"}, {"append-bottom", "Always bottom"}, {"append-fix", "Fix"}};
  for (const auto& [name, label] : policies) {
    judge.Ratio("1 KB append at " + large + ", " + label + " [<= 1.5x exact check]", name,
                "check-floor", plan.large, "check", 1.5);
  }
  // At the small size the limit is a fixed 1 ms, not a ratio. The exact check is shown for
  // comparison and reads "0.0 us" if it has no samples.
  for (const auto& [name, label] : policies) {
    const Samples& s = TheSamples();
    judge.Within("1 KB append at " + small + ", " + label + " [<= 1 ms]", name, plan.small, 0.001,
                 "check " + Duration(s.Median(Figure("check-floor", plan.small))));
  }

  judge.Ratio("whole reload of " + large + " vs floor in used buffers [<= 2x]", "whole",
              "warm-floor", plan.large, "floor", 2.0);
  // The floor here is itself a full open: if UTF-8 takes 1 s, Shift-JIS may take 1.1 s.
  judge.Ratio("Shift-JIS open of " + large + " vs UTF-8 open [<= 1.1x]", "open-sjis", "open-utf8",
              plan.large, "UTF-8", 1.1);

  FollowTargets(summary, plan, other);

  judge.Within("single-line log of " + SizeName(plan.singleLine) + " opens [<= 1 s]", "single-open",
               plan.singleLine, 1.0);
  judge.Frames("horizontal scroll frame across it [<= 16 ms]", "hscroll", plan.singleLine);
  judge.Frames("vertical scroll frame, random places in " + large + " [<= 16 ms]", "vscroll",
               plan.large);
  // The row is added either way, so the target stays visible in the table, and being skipped it
  // does not make AnyMissing true.
  if (plan.big) {
    judge.Frames("vertical scroll frame, random places in " + SizeName(plan.huge) + " [<= 16 ms]",
                 "vscroll", plan.huge);
  } else {
    summary.Add("vertical scroll frame, random places in " + SizeName(plan.huge) + " [<= 16 ms]",
                "not run (needs --big)", "", Verdict::kSkipped);
  }
  for (const std::int64_t length : plan.lineLengths) {
    judge.Frames("frame with the caret anywhere, lines of " + SizeName(length) + " [<= 16 ms]",
                 "caret-frame", length);
  }
  judge.Frames("typing a character into " + large + ", caret mid-text [<= 16 ms]", "type-middle",
               plan.large);
  judge.Frames("typing a character into " + large + ", caret at the end [<= 16 ms]", "type-end",
               plan.large);

  // A screen reader listening costs at most half as much again.
  const std::pair<const char*, const char*> listened[] = {
      {"open", "first open of "},
      {"whole", "whole reload of "},
      {"append-top", "1 KB append (Always top) at "},
      {"type-middle", "typing a character, caret mid-text, into "},
      {"type-end", "typing a character, caret at the end, into "}};
  for (const auto& [name, label] : listened) {
    // Samples with the suffix "-at" are set against the same name without it: if "open" takes 2 s,
    // "open-at" may take 3 s.
    judge.Ratio(std::string("screen reader: ") + label + large + " vs without [<= 1.5x]",
                std::string(name) + "-at", name, plan.large, "without", 1.5);
  }
  const Samples& s = TheSamples();
  const std::string rotated = SizeName(plan.rotated);
  // Only "rotate-at" is judged; the other three medians are shown beside it.
  judge.Within("screen reader: " + rotated + " followed log rotated, to idle [<= 2 s]", "rotate-at",
               plan.rotated, 2.0,
               "without " + Duration(s.Median(Figure("rotate", plan.rotated))) +
                   "; reloads of 10 MB growth " +
                   Duration(s.Median(Figure("grow-at", plan.rotated))) + " (without " +
                   Duration(s.Median(Figure("grow", plan.rotated))) + ")");
  // There is no limit to judge by, so a measured tick is an info row, printed with "-". A tick
  // without samples still counts as missing.
  summary.Add("idle tick: one FileAge", s.Has("idle@0") ? Duration(s.Median("idle@0")) : "", "",
              s.Has("idle@0") ? Verdict::kInfo : Verdict::kMissing);
}

}  // namespace bench
