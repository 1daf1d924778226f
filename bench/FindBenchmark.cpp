/*
 * Times searches in a generated log and judges them against memmem over the same text.
 * RegisterFindBenchmarks sets up the runs for each log size; each run takes its text from Text and
 * passes its seconds to Record, which files them under a name and size. AddFindTargets must come
 * after the runs, as it reads those samples back by the same names, so a name changed in one place
 * has to change in the other. Both functions derive the sizes from the plan in the same way.
 */
#include "bench/FindBenchmark.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchLogs.h"
#include "bench/Summary.h"
#include "bench/Timing.h"
#include "toolkit/LogView.h"
#include "toolkit/core/MatchCounter.h"
#include "toolkit/core/TextFinder.h"

namespace bench {
namespace {

// The line looked for, once, at 99 % of the log; and a word on every line, for the count.
constexpr std::string_view kRare = "disk quota exceeded";
// LogLine has this word once and the rare line does not have it, so the count equals the number of
// ordinary lines.
constexpr std::string_view kCommon = "served";
constexpr std::string_view kRareLine =
    "2026-12-16 00:00:00.000 ERROR [worker-1] request 4242: disk quota exceeded on /var\n";

// Log lines of ~100 bytes with the rare line at 99 %, held in memory.
const std::string& Text(std::int64_t bytes) {
  // Built once per size and shared by the benchmarks. References to the strings stay valid when
  // another size is added, as a std::map does not move its elements.
  static std::map<std::int64_t, std::string> texts;
  std::string& text = texts[bytes];
  if (!text.empty()) return text;
  // The spare 256 bytes take what the last pass may add beyond `bytes`, at most the rare line and
  // one log line, so the string does not reallocate while it is filled.
  text.reserve(static_cast<std::size_t>(bytes) + 256);
  // For 1 GB this is 990000000, and the rare line goes in at the first line start from there on.
  // The remaining 1 % must be longer than a line, or the loop could end before the rare line is
  // put in.
  const auto rareAt = static_cast<std::size_t>(bytes / 100 * 99);
  std::int64_t n = 0;
  bool rarePut = false;
  while (text.size() < static_cast<std::size_t>(bytes)) {
    if (!rarePut && text.size() >= rareAt) {
      text += kRareLine;
      rarePut = true;
    }
    text += LogLine(++n);
  }
  return text;
}

// The same seconds go to the summary's samples and to the benchmark library, which needs them for
// each iteration because the runs are registered with UseManualTime.
void Record(benchmark::State& state, const std::string& name, double seconds) {
  TheSamples().Add(Figure(name, state.range(0)), seconds);
  state.SetIterationTime(seconds);
}

// The floor: glibc's memmem from the start to the rare line.
void MemmemFloor(benchmark::State& state) {
  // Fetched ahead of the loop, so that building the text does not count in the first sample.
  const std::string& text = Text(state.range(0));
  for (auto _ : state) {
    Stopwatch clock;
    const void* at = memmem(text.data(), text.size(), kRare.data(), kRare.size());
    // Keeps the result in use, so that the compiler cannot drop the search being timed.
    benchmark::DoNotOptimize(at);
    Record(state, "find-memmem", clock.Seconds());
  }
}

// Counting the common word with memmem, one call per match.
void MemmemCount(benchmark::State& state) {
  const std::string& text = Text(state.range(0));
  for (auto _ : state) {
    Stopwatch clock;
    std::size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (const void* hit =
               memmem(at, static_cast<std::size_t>(end - at), kCommon.data(), kCommon.size())) {
      ++count;
      // Goes on behind the match, so matches do not overlap and the loop comes to an end. In the
      // first line the word is at offset 51, and the next search starts at 57.
      at = static_cast<const char*>(hit) + kCommon.size();
    }
    benchmark::DoNotOptimize(count);
    Record(state, "count-memmem", clock.Seconds());
  }
}

void FindNext(benchmark::State& state, const char* name, std::string_view pattern,
              toolkit::FindOptions options) {
  const std::string& text = Text(state.range(0));
  // Finder and search text are made once, outside the clock: the figure is the search alone, from
  // the start of the log in every iteration.
  const toolkit::TextFinder finder(pattern, options);
  const toolkit::SearchText search(toolkit::TextPieces{text, {}});
  for (auto _ : state) {
    Stopwatch clock;
    const auto found = finder.First(search, 0, text.size());
    // The clock is read before the result is checked, which keeps the check out of the figure.
    const double seconds = clock.Seconds();
    if (!found) state.SkipWithError("the rare line was not found");
    Record(state, name, seconds);
  }
}

void Count(benchmark::State& state) {
  const std::string& text = Text(state.range(0));
  const toolkit::TextFinder finder(kCommon, toolkit::FindOptions{});
  const toolkit::SearchText search(toolkit::TextPieces{text, {}});
  for (auto _ : state) {
    Stopwatch clock;
    const auto result = finder.Count(search, 0, text.size(), 0, nullptr, nullptr);
    benchmark::DoNotOptimize(result.count);
    Record(state, "count-find", clock.Seconds());
  }
}

// Frames of a log view scrolled a page at a time, with the matches in sight highlighted, while
// a thread counts every line's match.
void FramesWhileCounting(benchmark::State& state) {
  const std::string& text = Text(state.range(0));
  toolkit::TLogView view;
  view.resize(800, 600);
  view.SetText(text);
  view.show();
  QApplication::processEvents();
  // Shared between the view's match source and the counter, so the finder lives as long as either
  // holds it.
  auto finder = std::make_shared<const toolkit::TextFinder>(kCommon, toolkit::FindOptions{});
  view.SetMatchSource([&view, finder](std::size_t from, std::size_t to) {
    toolkit::TLogView::MatchRanges ranges;
    const toolkit::SearchText search(view.StoredPieces());
    for (const auto& m : finder->All(search, from, to, 512)) ranges.emplace_back(m.from, m.to);
    return ranges;
  });
  toolkit::MatchCounter counter;
  counter.Start(finder, view.StoredPieces());
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    Stopwatch clock;
    // Jumps 97 pages and wraps around, so that successive frames show distant parts of the log.
    // With a maximum of 10000 and a page of 40 the values run 0, 3880, 7760, 1640. The max avoids
    // a modulo by zero when the whole text fits in the view.
    bar->setValue((bar->value() + bar->pageStep() * 97) % std::max(1, bar->maximum()));
    view.viewport()->repaint();
    Record(state, "find-frame", clock.Seconds());
  }
  // Whether the frames all ran beside the count (a small log is counted before they end).
  state.counters["counting_throughout"] = counter.Current().done ? 0 : 1;
  counter.Stop();
}

}  // namespace

void RegisterFindBenchmarks(const Plan& plan) {
  std::vector<std::int64_t> sizes = {plan.large};
  if (plan.big) sizes.push_back(plan.huge);
  // A fixed number of iterations, so that the library does not pick its own from the time a run
  // takes.
  const int runs = plan.smoke ? 2 : 7;
  for (const std::int64_t bytes : sizes) {
    const auto add = [&](const char* name, auto function) {
      benchmark::RegisterBenchmark(name, function)
          ->Arg(bytes)
          ->Iterations(runs)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    };
    add("Find/MemmemFloor", MemmemFloor);
    add("Find/NextPlain",
        [](benchmark::State& s) { FindNext(s, "find-plain", kRare, toolkit::FindOptions{}); });
    add("Find/NextMatchCase", [](benchmark::State& s) {
      // The flags go by position: match case, whole words, regular expression.
      FindNext(s, "find-case", kRare, toolkit::FindOptions{true, false, false});
    });
    add("Find/NextWholeWords", [](benchmark::State& s) {
      FindNext(s, "find-words", kRare, toolkit::FindOptions{false, true, false});
    });
    add("Find/NextRegex", [](benchmark::State& s) {
      // Ordinary lines say INFO, so the rare line is the only one this pattern matches.
      FindNext(s, "find-regex", "ERROR \\[worker-\\d\\] request \\d+: disk",
               toolkit::FindOptions{false, false, true});
    });
    add("Find/MemmemCount", MemmemCount);
    add("Find/Count", Count);
    benchmark::RegisterBenchmark("Find/FramesWhileCounting", FramesWhileCounting)
        ->Arg(bytes)
        ->Iterations(plan.Frames())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

void AddFindTargets(Summary& summary, const Plan& plan) {
  const Samples& s = TheSamples();
  std::vector<std::int64_t> sizes = {plan.large};
  if (plan.big) sizes.push_back(plan.huge);
  for (const std::int64_t bytes : sizes) {
    const std::string size = SizeName(bytes);
    const double gigabytes = static_cast<double>(bytes) / 1e9;
    const double floor = s.Median(Figure("find-memmem", bytes));
    // The limits are for a gigabyte; a smaller log is held to its share.
    const struct {
      const char* name;
      const char* label;
      double perGigabyte;
    } nexts[] = {{"find-plain", "plain text", 0.25},
                 {"find-case", "plain text, match case", 0.25},
                 {"find-words", "plain text, whole words", 0.25},
                 {"find-regex", "simple regular expression", 2.0}};
    for (const auto& next : nexts) {
      const std::string key = Figure(next.name, bytes);
      const double value = s.Median(key);
      // A log of 100 MB gets a tenth of the limit: 25 ms for plain text and 200 ms for the regular
      // expression.
      const double limit = next.perGigabyte * gigabytes;
      summary.Judge("find next to a match near the end of " + size + ", " + next.label +
                        " [<= " + Duration(limit) + "]",
                    Duration(value) + "; memmem " + Duration(floor),
                    Times(value / floor) + " memmem",
                    s.Has(key) && s.Has(Figure("find-memmem", bytes)), value, limit);
    }
    const double count = s.Median(Figure("count-find", bytes));
    const double countFloor = s.Median(Figure("count-memmem", bytes));
    // The count has no limit to meet; it is reported for information, or as missing when it has no
    // samples.
    summary.Add("count of every line's match in " + size + " (on its own thread)",
                Duration(count) + "; memmem loop " + Duration(countFloor),
                Times(count / countFloor) + " memmem",
                s.Has(Figure("count-find", bytes)) ? Verdict::kInfo : Verdict::kMissing);
    const std::string frame = Figure("find-frame", bytes);
    // The worst frame is judged, not the median, and the 16 ms hold for every log size.
    summary.Judge("frame while the count runs over " + size + " [<= 16 ms]",
                  "median " + Duration(s.Median(frame)) + ", worst " + Duration(s.Worst(frame)) +
                      " of " + std::to_string(s.Count(frame)),
                  "", s.Has(frame), s.Worst(frame), 0.016);
  }
}

}  // namespace bench
