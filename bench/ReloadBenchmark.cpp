// Times one reload of a log (without the pause) against the floor of reading, turning line
// breaks into CR LF and decoding, for logs of 1, 10 and 100 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/u_Vemtra.h"
#include "platform/CodePage.h"
#include "platform/FileReading.h"
#include "platform/Sleep.h"
#include "toolkit/core/LineBreaks.h"

namespace {

constexpr std::int64_t kMegabyte = 1000 * 1000;

// Logs of ~100-byte lines, made once per size and removed at the end.
class Logs {
 public:
  ~Logs() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Of(std::int64_t megabytes) {
    auto found = paths_.find(megabytes);
    if (found != paths_.end()) return found->second;
    std::filesystem::create_directories(folder_);
    const std::string path = (folder_ / ("log-" + std::to_string(megabytes) + "mb.log")).string();
    std::ofstream out(path, std::ios::binary);
    std::string line;
    std::int64_t written = 0;
    for (std::int64_t n = 0; written < megabytes * kMegabyte; ++n) {
      line = "2026-12-16 00:00:00.000 INFO  [worker-" + std::to_string(n % 8) +
             "] request " + std::to_string(n) + " served in 12 ms from cache shard 3\n";
      out << line;
      written += static_cast<std::int64_t>(line.size());
    }
    return paths_.emplace(megabytes, path).first->second;
  }

 private:
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("vemtra-bench-" + std::to_string(getpid()));
  std::map<std::int64_t, std::string> paths_;
};

Logs& TheLogs() {
  static Logs logs;
  return logs;
}

std::map<std::int64_t, double>& FloorSeconds() {
  static std::map<std::int64_t, double> seconds;
  return seconds;
}

void BM_Floor(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string bytes = platform::ReadFileShared(path);
    const std::string text = toolkit::AdjustLineBreaks(bytes);
    const QString decoded =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    benchmark::DoNotOptimize(decoded.size());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  FloorSeconds()[state.range(0)] = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMegabyte);
}

void BM_Reload(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  T_Vemtra window;
  window.show();
  QApplication::processEvents();
  window.FCursorPos = static_cast<std::int32_t>(state.range(1));
  window.FLogFileName = path;
  window.ReloadLog(path);  // first open into the empty view is measured apart
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    window.ReloadLog(path);
    QApplication::processEvents();  // the paint
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perReload = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMegabyte);
  if (const auto floor = FloorSeconds().find(state.range(0)); floor != FloorSeconds().end()) {
    state.counters["x_floor"] = perReload / floor->second;
  }
}

void BM_FirstOpen(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<T_Vemtra>();
    window->show();
    QApplication::processEvents();
    window->FCursorPos = cpAlwaysTop;
    state.ResumeTiming();
    window->ReloadLog(path);
    QApplication::processEvents();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMegabyte);
}

BENCHMARK(BM_Floor)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reload)
    ->ArgsProduct({{1, 10, 100}, {cpAlwaysTop, cpAlwaysBottom, cpFix}})
    ->ArgNames({"MB", "policy"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FirstOpen)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  platform::SetSleepFunction([](std::uint32_t) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
