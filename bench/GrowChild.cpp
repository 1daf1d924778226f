/*
 * Measures how the window follows a log while it is being written. RunGrowChild starts this
 * program again as a child, so that the memory figures are those of a process of its own; there
 * GrowChildMain reloads the file every second while a writer thread appends to it. The child
 * prints one line of eight numbers, which the parent reads by position, so both formats have to
 * change together.
 */
#include "bench/GrowChild.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/BenchLogs.h"
#include "bench/BenchWindow.h"
#include "bench/ProcessMemory.h"
#include "bench/SelfChild.h"
#include "bench/Timing.h"
#include "toolkit/LogView.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The follow interval: the preferences' shortest refresh, a second.
constexpr auto kFollowInterval = std::chrono::seconds(1);
// The writer's steps: ten a second, each flushed, as a logging program writes.
constexpr int kWritesPerSecond = 10;

// Writes lines until the file holds `bytes`, paced to `bytesPerSecond`; then sets `done`.
void Write(const std::string& path, std::int64_t bytes, std::int64_t bytesPerSecond,
           std::atomic<bool>& done) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  // At 10 MB per second a step is 1 MB. The rate must be at least 10 bytes per second, as a step
  // of 0 would write nothing and the loop would not end.
  const std::int64_t step = bytesPerSecond / kWritesPerSecond;
  const Clock::time_point start = Clock::now();
  std::int64_t written = 0;
  std::int64_t n = 0;
  std::string chunk;
  for (int k = 1; written < bytes && out; ++k) {
    chunk.clear();
    while (static_cast<std::int64_t>(chunk.size()) < std::min(step, bytes - written)) {
      chunk += LogLine(++n);
    }
    out << chunk;
    out.flush();
    written += static_cast<std::int64_t>(chunk.size());
    // Each deadline counts from the start, so one slow write does not lower the rate: late steps
    // follow without a pause until the pace is caught up.
    std::this_thread::sleep_until(start + k * std::chrono::milliseconds(1000 / kWritesPerSecond));
  }
  // Set after the last flush, and also when the stream fails, since the reload loop waits for it
  // to end.
  done = true;
}

}  // namespace

int GrowChildMain(const std::string& path, std::int64_t bytes, std::int64_t bytesPerSecond) {
  // Creates the file or empties an old one, so that the first load sees an empty log.
  std::ofstream{path, std::ios::binary};
  auto window = ShownWindow(cpAlwaysTop);
  if (!ResetPeakMemory()) return 1;
  // Taken with the window already shown, so its own memory is not counted as growth.
  const long before = StatusKilobytes("VmRSS");
  window->FLogFileName = path;
  Stopwatch run;
  window->ReloadLog(path);
  Paint(*window);
  std::atomic<bool> done = false;
  std::thread writer(Write, path, bytes, bytesPerSecond, std::ref(done));
  std::vector<double> reloads;
  Clock::time_point next = Clock::now();
  bool last = false;
  // The flag is read before the reload, so the reload that follows a true flag finds the complete
  // file. The body runs at least once, which leaves reloads non-empty for the median below.
  while (!last) {
    next += kFollowInterval;
    std::this_thread::sleep_until(next);
    // One more reload after the writer is done, to take the last of it.
    last = done;
    Stopwatch reload;
    window->ReloadLog(path);
    Paint(*window);
    reloads.push_back(reload.Seconds());
  }
  writer.join();
  const double seconds = run.Seconds();
  std::sort(reloads.begin(), reloads.end());
  std::printf("%ld %ld %ld %lld %zu %.6f %.6f %.6f\n", before, StatusKilobytes("VmHWM"),
              StatusKilobytes("VmRSS"), static_cast<long long>(window->memLog->StoredLineCount()),
              reloads.size(), reloads[reloads.size() / 2], reloads.back(), seconds);
  return 0;
}

GrowFigures RunGrowChild(const std::string& self, const std::string& path, std::int64_t bytes,
                         std::int64_t bytesPerSecond) {
  GrowFigures figures;
  std::string output;
  const bool ran = RunSelf(
      self, {"--grow-child", path, std::to_string(bytes), std::to_string(bytesPerSecond)}, output);
  long before = 0;
  long peak = 0;
  long steady = 0;
  std::error_code error;
  // The real size, as whole lines can take the file past the requested bytes.
  const auto logBytes = std::filesystem::file_size(path, error);
  if (!ran || error || logBytes == 0 ||
      std::sscanf(output.c_str(), "%ld %ld %ld %lld %d %lf %lf %lf", &before, &peak, &steady,
                  &figures.lines, &figures.reloads, &figures.medianReloadSeconds,
                  &figures.worstReloadSeconds, &figures.seconds) != 8) {
    figures.problem = "the child process failed: " + output;
    return figures;
  }
  std::filesystem::remove(path, error);
  figures.ok = true;
  figures.logBytes = static_cast<long long>(logBytes);
  // The status figures are in units of 1024 bytes: a growth of 150000 over a log of 100 MB gives
  // 1.536.
  figures.peakBytesPerLogByte =
      static_cast<double>(peak - before) * 1024.0 / static_cast<double>(logBytes);
  figures.steadyBytesPerLogByte =
      static_cast<double>(steady - before) * 1024.0 / static_cast<double>(logBytes);
  return figures;
}

}  // namespace bench
