#include "bench/FollowChild.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/BenchLogs.h"
#include "bench/BenchWindow.h"
#include "bench/ExactCheck.h"
#include "bench/OpenFloor.h"
#include "bench/ProcessMemory.h"
#include "bench/SelfChild.h"
#include "bench/Timing.h"
#include "platform/MappedBytes.h"
#include "toolkit/LogView.h"
#include "toolkit/core/LineStarts.h"
#include "toolkit/core/ViewText.h"

namespace bench {
namespace {

constexpr int kScrollFrames = 60;
constexpr int kKeystrokes = 30;
constexpr int kChecks = 3;

FollowFigures::Frames Judged(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds.back()};
}

FollowFigures::Frames ScrollFrames(T_Vemtra& window) {
  QScrollBar* bar = window.memLog->verticalScrollBar();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> place(0, bar->maximum());
  std::vector<double> frames;
  for (int i = 0; i < kScrollFrames; ++i) {
    const int value = place(random);
    Stopwatch clock;
    bar->setValue(value);
    window.memLog->viewport()->repaint();
    frames.push_back(clock.Seconds());
  }
  return Judged(frames);
}

// Keys with text at a caret in the middle or at the end, each painted at once; the first one in
// the middle moves the edit gap there.
FollowFigures::Frames TypingFrames(T_Vemtra& window, bool atEnd) {
  toolkit::TLogView& view = *window.memLog;
  const toolkit::CharIndex caret = atEnd ? static_cast<toolkit::CharIndex>(view.StoredSize())
                                         : view.LineIndex(view.LineCount() / 2) + 20;
  view.SetSel(caret, caret);
  Paint(window);
  std::vector<double> frames;
  for (int i = 0; i < kKeystrokes; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    Stopwatch clock;
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
    frames.push_back(clock.Seconds());
  }
  return Judged(frames);
}

// The exact check of three more appends, timed against a held copy of the log. Median
// seconds, or -1 when the check saw a change before the end.
double TimeExactCheck(const std::string& path, std::int64_t& n) {
  ExactCheck check(path);
  std::vector<double> seconds;
  for (int i = 0; i < kChecks; ++i) {
    const std::string kilobyte = Kilobyte(n);
    if (!AppendToFile(path, kilobyte)) return -1;
    Stopwatch clock;
    const bool grew = check.GrewBy(path, kilobyte.size());
    seconds.push_back(clock.Seconds());
    if (!grew) return -1;
    check.Append(kilobyte);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int FollowChildMain(const std::string& path) {
  // The floor is timed a second time and that time kept. On a virtual machine the first touch
  // of memory the host has not backed yet (or took back once it was freed) costs several times
  // the reading itself, and the first big allocation of the process pays it: the first floor
  // took 8-15 s at 4.4 GB where the second took 3-5 s. The open that follows gets the pages the
  // second floor gave back, as the second floor got the first one's.
  TimeOpenFloor(path);
  const double floorSeconds = TimeOpenFloor(path);
  if (!ResetPeakMemory()) return 1;
  auto window = ShownWindow(cpAlwaysTop);
  const long before = StatusKilobytes("VmRSS");
  window->FLogFileName = path;
  Stopwatch open;
  window->ReloadLog(path);
  Paint(*window);
  const double openSeconds = open.Seconds();
  const long afterOpen = StatusKilobytes("VmHWM");

  std::int64_t n = 1000 * 1000 * 1000;
  double appendSeconds[2] = {};
  bool rewroteEnd = true;
  for (double& seconds : appendSeconds) {
    if (!AppendToFile(path, Kilobyte(n))) return 1;
    Stopwatch append;
    window->ReloadLog(path);
    Paint(*window);
    seconds = append.Seconds();
    rewroteEnd = rewroteEnd && window->memLog->LastReplacementRewroteEnd();
  }

  const long afterAppends = StatusKilobytes("VmHWM");
  window->memLog->SetEndRewriteEnabled(false);
  Stopwatch whole;
  window->ReloadLog(path);
  Paint(*window);
  const double wholeSeconds = whole.Seconds();
  const long peak = StatusKilobytes("VmHWM");
  const long steady = StatusKilobytes("VmRSS");
  const auto lines = static_cast<long long>(window->memLog->StoredLineCount());

  // Frames and the check come after the memory figures: typing moves the edit gap, and the
  // check holds a copy of the log.
  const FollowFigures::Frames scroll = ScrollFrames(*window);
  // At the end first, where a load leaves the edit gap, as the in-process figures have it.
  const FollowFigures::Frames end = TypingFrames(*window, true);
  const FollowFigures::Frames middle = TypingFrames(*window, false);
  window.reset();
  const double checkSeconds = TimeExactCheck(path, n);

  std::printf(
      "%ld %ld %.6f %.6f %.6f %.6f %d %ld %ld %lld %ld %.6f %.6f %.6f %.6f %.6f %.6f %.6f "
      "%.6f\n",
      before, peak, openSeconds, appendSeconds[0], appendSeconds[1], wholeSeconds,
      rewroteEnd ? 1 : 0, afterOpen, afterAppends, lines, steady, floorSeconds, checkSeconds,
      scroll.median, scroll.worst, middle.median, middle.worst, end.median, end.worst);
  return 0;
}

FollowFigures RunFollowChild(const std::string& self, const std::string& path) {
  FollowFigures figures;
  std::error_code error;
  const auto logBytes = std::filesystem::file_size(path, error);
  if (error) {
    figures.problem = "no log";
    return figures;
  }
  std::string output;
  const bool ran = RunSelf(self, {"--follow-child", path}, output);
  long before = 0;
  long after = 0;
  int rewrote = 0;
  long afterOpen = 0;
  long afterAppends = 0;
  long long lines = 0;
  long steady = 0;
  if (!ran || std::sscanf(output.c_str(),
                          "%ld %ld %lf %lf %lf %lf %d %ld %ld %lld %ld %lf %lf %lf %lf %lf %lf %lf "
                          "%lf",
                          &before, &after, &figures.openSeconds, &figures.firstAppendSeconds,
                          &figures.appendSeconds, &figures.wholeSeconds, &rewrote, &afterOpen,
                          &afterAppends, &lines, &steady, &figures.openFloorSeconds,
                          &figures.checkSeconds, &figures.scroll.median, &figures.scroll.worst,
                          &figures.typeMiddle.median, &figures.typeMiddle.worst,
                          &figures.typeEnd.median, &figures.typeEnd.worst) != 19) {
    figures.problem = "the child process failed: " + output;
    return figures;
  }
  if (figures.openFloorSeconds < 0 || figures.checkSeconds < 0) {
    figures.problem = "the child's floor read nothing or its check saw a change before the end";
    return figures;
  }
  figures.ok = true;
  figures.appendRewroteEnd = rewrote != 0;
  const auto perLogByte = [&](long kilobytes) {
    return static_cast<double>(kilobytes - before) * 1024.0 / static_cast<double>(logBytes);
  };
  figures.peakBytesPerLogByte = perLogByte(after);
  figures.openPeakBytesPerLogByte = perLogByte(afterOpen);
  figures.followPeakBytesPerLogByte = perLogByte(afterAppends);
  figures.lines = lines;
  figures.steadyBytesPerLogByte = perLogByte(steady);
  return figures;
}

}  // namespace bench
