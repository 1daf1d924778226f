// The log view's performance against its targets, in one run: the first open and the whole
// reload against the floor of reading, the line-break pass and the line index; the 1 KB append
// against the exact change check; the peer viewer's launch to idle on the same log; Shift-JIS
// against UTF-8; peak memory and following in child processes; frames of scrolling and typing;
// finding against memmem over the same bytes.
// A summary table ends the run, and the exit code is not 0 when a figure is missing or a
// benchmark reported an error.
//
//   bench_reload            100 MB logs (1 MB for the append's small case), the peer viewer
//   bench_reload --big      also 1 GB: peak memory, open and follow, scroll frames; and logs of
//                           4.4 GB and 8.8 GB opened and followed in a child each (~12 GB in
//                           /tmp at most, each big log removed once measured; 19 GB of memory
//                           at the 8.8 GB whole reload), the peer on the 4.4 GB log, and a log
//                           followed from empty to 1 GB as a writer adds 10 MB/s (~100 s)
//   bench_reload --smoke    small logs, few samples, no peer (a check that it all runs)
//   --in-process            with either: no peer and no child processes (figures of this
//                           process only, for a run filtered with --benchmark_filter)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchLogs.h"
#include "bench/BenchWindow.h"
#include "bench/ExactCheck.h"
#include "bench/FindBenchmark.h"
#include "bench/FollowChild.h"
#include "bench/GrowChild.h"
#include "bench/OpenFloor.h"
#include "bench/PeerViewer.h"
#include "bench/Plan.h"
#include "bench/ScreenReader.h"
#include "bench/Summary.h"
#include "bench/Timing.h"
#include "platform/CodePage.h"
#include "platform/FileAge.h"
#include "platform/MappedBytes.h"
#include "platform/Sleep.h"
#include "toolkit/LogView.h"
#include "toolkit/OffscreenHints.h"
#include "toolkit/core/LineStarts.h"
#include "toolkit/core/ViewText.h"

namespace {

using bench::Figure;
using bench::Stopwatch;

bench::Plan plan;

bench::Logs& TheLogs() {
  static bench::Logs logs;
  return logs;
}

void Record(benchmark::State& state, const std::string& name, double seconds) {
  bench::TheSamples().Add(Figure(name, state.range(0)), seconds);
  state.SetIterationTime(seconds);
}

// Reading, the line-break pass and the line index, into fresh buffers as a first open has them:
// the mapped memory the view reads into.
void OpenFloor(benchmark::State& state) {
  const std::string& path = TheLogs().Ascii(state.range(0));
  for (auto _ : state) Record(state, "open-floor", bench::TimeOpenFloor(path));
}

// The same into buffers that held the log before, as a whole reload has them.
void WarmFloor(benchmark::State& state) {
  const std::string& path = TheLogs().Ascii(state.range(0));
  platform::MappedBytes text;
  toolkit::LineStartIndex starts;
  toolkit::LoadViewText(path, text, {}, toolkit::kKeepNothing);
  toolkit::AppendLineStarts(text, 0, text.size(), '\0', starts);
  for (auto _ : state) {
    Stopwatch clock;
    toolkit::LoadViewText(path, text, {}, toolkit::kKeepNothing);
    starts.Clear();
    toolkit::AppendLineStarts(text, 0, text.size(), '\0', starts);
    benchmark::DoNotOptimize(starts.Count());
    Record(state, "warm-floor", clock.Seconds());
  }
}

// With `listening`, the same with a screen reader listening (its figure named "<name>-at").
std::string Named(const char* name, bool listening) {
  return listening ? std::string(name) + "-at" : std::string(name);
}

// The log loaded into a window that shows nothing yet, painted.
void FirstOpen(benchmark::State& state, const std::string& path, const char* name,
               unsigned codePage, bool listening = false) {
  platform::SetActiveCodePage(codePage);
  std::optional<bench::ScreenReader> reader;
  if (listening) reader.emplace();
  for (auto _ : state) {
    auto window = bench::ShownWindow(cpAlwaysTop);
    window->FLogFileName = path;
    Stopwatch clock;
    window->ReloadLog(path);
    bench::Paint(*window);
    Record(state, Named(name, listening), clock.Seconds());
  }
  platform::SetActiveCodePage(platform::kCodePageUtf8);
}

// A reload of the log shown, the end rewrite switched off.
void WholeReload(benchmark::State& state, bool listening) {
  std::optional<bench::ScreenReader> reader;
  if (listening) reader.emplace();
  const std::string& path = TheLogs().Ascii(state.range(0));
  auto window = bench::ShownWindow(cpAlwaysTop);
  window->memLog->SetEndRewriteEnabled(false);
  window->FLogFileName = path;
  window->ReloadLog(path);
  bench::Paint(*window);
  for (auto _ : state) {
    Stopwatch clock;
    window->ReloadLog(path);
    bench::Paint(*window);
    Record(state, Named("whole", listening), clock.Seconds());
  }
}

// The log grows by ~1 KB, then the exact change check alone (ExactCheck) and the reload with its
// paint are timed, one after the other.
void Append(benchmark::State& state, std::int32_t cursorPos, const char* name,
            bool listening = false) {
  std::optional<bench::ScreenReader> reader;
  if (listening) reader.emplace();
  const std::string path = TheLogs().GrowingCopy(state.range(0));
  auto window = bench::ShownWindow(cursorPos);
  window->FLogFileName = path;
  window->ReloadLog(path);
  bench::Paint(*window);
  bench::ExactCheck check(path);
  std::int64_t n = 1000 * 1000 * 1000;
  bool allRewroteEnd = true;
  bool allSame = true;
  for (auto _ : state) {
    const std::string kilobyte = bench::Kilobyte(n);
    if (!bench::AppendToFile(path, kilobyte)) {
      state.SkipWithError("cannot append to the log");
      break;
    }
    Stopwatch checkClock;
    const bool same = check.GrewBy(path, kilobyte.size());
    if (!listening) {
      bench::TheSamples().Add(Figure("check-floor", state.range(0)), checkClock.Seconds());
    }
    allSame = allSame && same;
    check.Append(kilobyte);

    Stopwatch clock;
    window->ReloadLog(path);
    bench::Paint(*window);
    Record(state, Named(name, listening), clock.Seconds());
    allRewroteEnd = allRewroteEnd && window->memLog->LastReplacementRewroteEnd();
  }
  if (!allSame) state.SkipWithError("the exact check saw a change before the end");
  if (!allRewroteEnd) state.SkipWithError("an append was loaded by a whole replacement");
}

// Frames of scrolling: the bar set to random places, the view painted at once.
void ScrollFrames(benchmark::State& state, T_Vemtra& window, QScrollBar* bar, const char* name) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> place(0, bar->maximum());
  for (auto _ : state) {
    const int value = place(random);
    Stopwatch clock;
    bar->setValue(value);
    window.memLog->viewport()->repaint();
    Record(state, name, clock.Seconds());
  }
}

// Frames of scrolling to random lines, each set on the scroll bar and painted at once.
void VerticalScroll(benchmark::State& state) {
  const std::string& path = TheLogs().Ascii(state.range(0));
  auto window = bench::ShownWindow(cpAlwaysTop);
  window->FLogFileName = path;
  window->ReloadLog(path);
  bench::Paint(*window);
  QScrollBar* bar = window->memLog->verticalScrollBar();
  ScrollFrames(state, *window, bar, "vscroll");
  if (bar->maximum() < 1000) state.SkipWithError("the log has too few lines to scroll");
}

// The single-line log: its open, then frames of horizontal scrolling to random places in it.
void SingleLine(benchmark::State& state) {
  const std::string& path = TheLogs().SingleLine(state.range(0));
  std::unique_ptr<T_Vemtra> window;
  for (int i = 0; i < (plan.smoke ? 1 : 3); ++i) {
    window = bench::ShownWindow(cpAlwaysTop);
    window->FLogFileName = path;
    Stopwatch clock;
    window->ReloadLog(path);
    bench::Paint(*window);
    bench::TheSamples().Add(Figure("single-open", state.range(0)), clock.Seconds());
  }
  QScrollBar* bar = window->memLog->horizontalScrollBar();
  ScrollFrames(state, *window, bar, "hscroll");
  // A line of a megabyte is some millions of pixels wide.
  if (bar->maximum() < state.range(0)) state.SkipWithError("the line has no horizontal extent");
}

// Characters typed one after another at a caret in the middle or at the end of the log, each
// painted at once; the first one in the middle pays for moving the edit gap there.
void Typing(benchmark::State& state, bool atEnd, bool listening = false) {
  std::optional<bench::ScreenReader> reader;
  if (listening) reader.emplace();
  const std::string& path = TheLogs().Ascii(state.range(0));
  auto window = bench::ShownWindow(cpAlwaysTop);
  window->FLogFileName = path;
  window->ReloadLog(path);
  bench::Paint(*window);
  toolkit::TLogView& view = *window->memLog;
  const int caret =
      atEnd ? static_cast<int>(view.StoredSize()) : view.LineIndex(view.LineCount() / 2) + 20;
  view.SetSel(caret, caret);
  bench::Paint(*window);
  const std::size_t before = view.StoredSize();
  std::size_t typed = 0;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    Stopwatch clock;
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
    Record(state, Named(atEnd ? "type-end" : "type-middle", listening), clock.Seconds());
    ++typed;
  }
  if (view.StoredSize() != before + typed) state.SkipWithError("a key press typed nothing");
}

// A followed log grows by 10 MB three times (what a writer at 10 MB/s adds between two
// reloads a second apart), then is rotated: renamed, a new log under its name. The reload that
// finds the new log is timed until the window is idle, its pending events handled.
void Rotated(benchmark::State& state, bool listening) {
  std::optional<bench::ScreenReader> reader;
  if (listening) reader.emplace();
  const std::int64_t growth = plan.smoke ? bench::kMegabyte : 10 * bench::kMegabyte;
  for (auto _ : state) {
    const std::string path = TheLogs().GrowingCopy(state.range(0));
    auto window = bench::ShownWindow(cpAlwaysTop);
    window->FLogFileName = path;
    window->ReloadLog(path);
    bench::Paint(*window);
    std::int64_t n = 2000 * 1000 * 1000;
    for (int i = 0; i < 3; ++i) {
      std::string more;
      while (static_cast<std::int64_t>(more.size()) < growth) more += bench::LogLine(++n);
      if (!bench::AppendToFile(path, more)) state.SkipWithError("cannot append to the log");
      Stopwatch grow;
      window->ReloadLog(path);
      bench::Paint(*window);
      bench::TheSamples().Add(Figure(Named("grow", listening), state.range(0)), grow.Seconds());
    }
    std::filesystem::rename(path, path + ".1");
    std::ofstream(path, std::ios::binary) << bench::LogLine(++n);
    Stopwatch clock;
    window->ReloadLog(path);
    bench::Paint(*window);
    QCoreApplication::processEvents();
    Record(state, Named("rotate", listening), clock.Seconds());
    std::filesystem::remove(path + ".1");
    std::filesystem::remove(path);
  }
}

// A log of lines of one length: frames with the caret put at random places, each scrolled into
// sight and painted at once. Each line is visited once before, as an open lays it out.
void CaretFrames(benchmark::State& state) {
  const std::int64_t lineBytes = state.range(0);
  const std::string& path = TheLogs().LongLines(lineBytes, 2 * bench::kMegabyte);
  auto window = bench::ShownWindow(cpAlwaysTop);
  window->FLogFileName = path;
  window->ReloadLog(path);
  bench::Paint(*window);
  toolkit::TLogView& view = *window->memLog;
  const int lines = view.LineCount();
  for (int line = 0; line < std::min(lines, 4); ++line) {
    view.SetSel(view.LineIndex(line), view.LineIndex(line));
    bench::Paint(*window);
  }
  std::mt19937 random(17);
  std::uniform_int_distribution<int> anyLine(0, lines - 1);
  for (auto _ : state) {
    const int line = anyLine(random);
    const auto length = static_cast<int>(view.StoredLineEnd(line) - view.StoredLineStart(line));
    const int caret = view.LineIndex(line) + std::uniform_int_distribution<int>(0, length)(random);
    Stopwatch clock;
    view.SetSel(caret, caret);
    view.viewport()->repaint();
    Record(state, "caret-frame", clock.Seconds());
  }
}

// The one lookup of an idle tick, per call.
void IdleTick(benchmark::State& state) {
  const std::string& path = TheLogs().Ascii(plan.small);
  constexpr int kCalls = 1000;
  for (auto _ : state) {
    Stopwatch clock;
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(platform::FileAge(path));
    Record(state, "idle", clock.Seconds() / kCalls);
  }
}

// Counts the runs that reported an error, as the console shows them.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.error_occurred) ++errors;
    }
    ConsoleReporter::ReportRuns(reports);
  }
  int errors = 0;
};

void Register(const char* name, std::int64_t bytes, int iterations,
              std::function<void(benchmark::State&)> function) {
  benchmark::RegisterBenchmark(name, std::move(function))
      ->Arg(bytes)
      ->Iterations(iterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
  const std::int64_t large = plan.large;
  Register("OpenFloor", large, plan.Opens() + 2, OpenFloor);
  Register("WarmFloor", large, plan.Opens() + 2, WarmFloor);
  Register("FirstOpen", large, plan.Opens(), [](benchmark::State& s) {
    FirstOpen(s, TheLogs().Ascii(s.range(0)), "open", platform::kCodePageUtf8);
  });
  Register("WholeReload", large, plan.Opens(), [](benchmark::State& s) { WholeReload(s, false); });
  Register("FirstOpen/Utf8Japanese", large, plan.Opens(), [](benchmark::State& s) {
    FirstOpen(s, TheLogs().Japanese(s.range(0), false), "open-utf8", platform::kCodePageUtf8);
  });
  Register("FirstOpen/ShiftJisJapanese", large, plan.Opens(), [](benchmark::State& s) {
    FirstOpen(s, TheLogs().Japanese(s.range(0), true), "open-sjis", platform::kCodePageShiftJis);
  });
  for (const std::int64_t bytes : {plan.small, large}) {
    Register("Append/AlwaysTop", bytes, plan.Appends(),
             [](benchmark::State& s) { Append(s, cpAlwaysTop, "append-top"); });
    Register("Append/AlwaysBottom", bytes, plan.Appends(),
             [](benchmark::State& s) { Append(s, cpAlwaysBottom, "append-bottom"); });
    Register("Append/Fix", bytes, plan.Appends(),
             [](benchmark::State& s) { Append(s, cpFix, "append-fix"); });
  }
  Register("SingleLine/HorizontalScroll", plan.singleLine, plan.Frames(), SingleLine);
  Register("VerticalScroll", large, plan.Frames(), VerticalScroll);
  if (plan.big) Register("VerticalScroll", plan.huge, plan.Frames(), VerticalScroll);
  for (const std::int64_t length : plan.lineLengths) {
    Register("CaretFrames/LineBytes", length, plan.Frames(), CaretFrames);
  }
  Register("Typing/Middle", large, plan.Keystrokes(),
           [](benchmark::State& s) { Typing(s, false); });
  Register("Typing/End", large, plan.Keystrokes(), [](benchmark::State& s) { Typing(s, true); });
  if (plan.big) {
    Register("Typing/Middle", plan.huge, plan.Keystrokes(),
             [](benchmark::State& s) { Typing(s, false); });
    Register("Typing/End", plan.huge, plan.Keystrokes(),
             [](benchmark::State& s) { Typing(s, true); });
  }
  // The targets again with a screen reader listening.
  Register("ScreenReader/FirstOpen", large, plan.Opens(), [](benchmark::State& s) {
    FirstOpen(s, TheLogs().Ascii(s.range(0)), "open", platform::kCodePageUtf8, true);
  });
  Register("ScreenReader/WholeReload", large, plan.Opens(),
           [](benchmark::State& s) { WholeReload(s, true); });
  Register("ScreenReader/Append/AlwaysTop", large, plan.Appends(),
           [](benchmark::State& s) { Append(s, cpAlwaysTop, "append-top", true); });
  Register("ScreenReader/Typing/Middle", large, plan.Keystrokes(),
           [](benchmark::State& s) { Typing(s, false, true); });
  Register("ScreenReader/Typing/End", large, plan.Keystrokes(),
           [](benchmark::State& s) { Typing(s, true, true); });
  const int rotations = plan.smoke ? 1 : 3;
  Register("Rotated", plan.rotated, rotations, [](benchmark::State& s) { Rotated(s, false); });
  Register("ScreenReader/Rotated", plan.rotated, rotations,
           [](benchmark::State& s) { Rotated(s, true); });
  bench::RegisterFindBenchmarks(plan);
  benchmark::RegisterBenchmark("IdleTick", IdleTick)
      ->Arg(0)
      ->Iterations(plan.smoke ? 3 : 30)
      ->UseManualTime();
}

double LoadAverage() {
  std::ifstream file("/proc/loadavg");
  double load = -1;
  file >> load;
  return load;
}

// The peer viewer's median run of `runs` on the file, after printing each.
bench::PeerRun MedianPeerRun(const std::string& program, const bench::VirtualDisplay& display,
                             const std::string& file, int runs) {
  const std::string folder = std::filesystem::path(file).parent_path();
  std::vector<bench::PeerRun> done;
  for (int i = 0; i < runs; ++i) {
    const bench::PeerRun run = bench::LaunchToIdle(program, display, file, folder + "/peer");
    std::printf("peer viewer on %s: %s\n", file.c_str(),
                run.ok ? (bench::Duration(run.wallSeconds) + " wall, " +
                          bench::Duration(run.cpuSeconds) + " CPU")
                             .c_str()
                       : run.problem.c_str());
    if (!run.ok) return run;
    done.push_back(run);
  }
  std::sort(done.begin(), done.end(),
            [](const auto& a, const auto& b) { return a.wallSeconds < b.wallSeconds; });
  bench::PeerRun median = done[done.size() / 2];
  std::vector<double> cpu;
  for (const auto& run : done) cpu.push_back(run.cpuSeconds);
  std::sort(cpu.begin(), cpu.end());
  median.cpuSeconds = cpu[cpu.size() / 2];
  return median;
}

// Runs the peer viewer on its own display; "" when it ran, or why it did not.
std::string WithPeer(
    const std::function<void(const std::string&, const bench::VirtualDisplay&)>& measure) {
  if (plan.smoke) return "not run in --smoke";
  const std::string program = bench::FindPeerViewer();
  if (program.empty()) return "glogg is not installed (tools/install-deps --bench installs it)";
  bench::VirtualDisplay display(TheLogs().FreshPath("display"));
  if (!display.Ready()) return display.Problem();
  measure(program, display);
  return "";
}

// The peer viewer on the large log and on an empty file (its own start-up), medians of runs.
void MeasurePeer(bench::OtherFigures& other) {
  other.peerProblem = WithPeer([&](const std::string& program, const auto& display) {
    const std::string empty = TheLogs().FreshPath("empty.log");
    std::ofstream{empty};
    other.peerOnEmptyFile = MedianPeerRun(program, display, empty, 1);
    other.peerOnLog = MedianPeerRun(program, display, TheLogs().Ascii(plan.large), 3);
  });
}

// The peer viewer once on a log beyond 4 GiB: a run takes as long as its index of the log.
void MeasurePeerOnBigLog(bench::OtherFigures& other, const std::string& path) {
  other.peerOnBigLogProblem = WithPeer([&](const std::string& program, const auto& display) {
    other.peerOnBigLog = MedianPeerRun(program, display, path, 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<char*> args(argv, argv + argc);
  std::string followChildPath;
  std::vector<std::string> growChild;  // path, bytes, bytes per second
  bool smoke = false;
  bool big = false;
  bool inProcess = false;
  for (auto it = args.begin(); it != args.end();) {
    if (std::strcmp(*it, "--smoke") == 0 || std::strcmp(*it, "--big") == 0) {
      (std::strcmp(*it, "--smoke") == 0 ? smoke : big) = true;
      it = args.erase(it);
    } else if (std::strcmp(*it, "--in-process") == 0) {
      inProcess = true;
      it = args.erase(it);
    } else if (std::strcmp(*it, "--follow-child") == 0 && it + 1 != args.end()) {
      followChildPath = *(it + 1);
      it = args.erase(it, it + 2);
    } else if (std::strcmp(*it, "--grow-child") == 0 && args.end() - it >= 4) {
      growChild.assign(it + 1, it + 4);
      it = args.erase(it, it + 4);
    } else {
      ++it;
    }
  }
  plan = bench::Plan::Make(smoke, big);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  toolkit::SilenceOffscreenHints();
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  // The reload's pause is the follow rules' own wait, not work: it costs nothing here.
  platform::SetSleepFunction([](std::uint32_t) {});
  if (!followChildPath.empty()) return bench::FollowChildMain(followChildPath);
  if (!growChild.empty()) {
    return bench::GrowChildMain(growChild[0], std::stoll(growChild[1]), std::stoll(growChild[2]));
  }

  bench::OtherFigures other;
  other.loadBefore = LoadAverage();
  std::printf("load average at the start: %.2f (%s)\n", other.loadBefore,
              plan.smoke ? "smoke run: small logs, figures not judged" : "full run");
  if (!inProcess) MeasurePeer(other);

  RegisterAll();
  int benchArgc = static_cast<int>(args.size());
  benchmark::Initialize(&benchArgc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 1;
  ErrorCountingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  if (inProcess) {
    other.loadAfter = LoadAverage();
    std::printf("\nload average: %.2f at the start, %.2f at the end; median and worst\n",
                other.loadBefore, other.loadAfter);
    for (const std::string& name : bench::TheSamples().Names()) {
      std::printf("  %-28s %s  %s\n", name.c_str(),
                  bench::Duration(bench::TheSamples().Median(name)).c_str(),
                  bench::Duration(bench::TheSamples().Worst(name)).c_str());
    }
    return reporter.errors > 0 ? 1 : 0;
  }
  other.follow[plan.large] = bench::RunFollowChild(argv[0], TheLogs().GrowingCopy(plan.large));
  other.followShortLines = bench::RunFollowChild(argv[0], TheLogs().ShortLines(plan.large));
  // The gigabyte log is grown by its own child; the scroll frames were taken before.
  if (plan.big)
    other.follow[plan.huge] = bench::RunFollowChild(argv[0], TheLogs().Ascii(plan.huge));
  if (plan.grownFromEmpty > 0) {
    other.grown = bench::RunGrowChild(argv[0], TheLogs().FreshPath("grown.log"),
                                      plan.grownFromEmpty, plan.growthPerSecond);
  }
  // Logs beyond 4 GiB, each removed once measured: 4.4 GB and 8.8 GB.
  for (const std::int64_t bytes : plan.beyondFourGigabytes) {
    other.follow[bytes] = bench::RunFollowChild(argv[0], TheLogs().Ascii(bytes));
    if (bytes == plan.beyondFourGigabytes.front())
      MeasurePeerOnBigLog(other, TheLogs().Ascii(bytes));
    TheLogs().Remove(bytes);
  }
  other.loadAfter = LoadAverage();

  std::printf("\nload average: %.2f at the start, %.2f at the end; medians of each figure\n",
              other.loadBefore, other.loadAfter);
  if (!other.peerProblem.empty())
    std::printf("peer viewer skipped: %s\n", other.peerProblem.c_str());
  bench::Summary summary;
  bench::AddTargets(summary, plan, other);
  bench::AddFindTargets(summary, plan);
  summary.Print();
  if (reporter.errors > 0) std::printf("\n%d benchmark(s) reported an error\n", reporter.errors);
  if (summary.AnyMissing()) std::printf("\nsome figures are missing\n");
  return reporter.errors > 0 || summary.AnyMissing() ? 1 : 0;
}
