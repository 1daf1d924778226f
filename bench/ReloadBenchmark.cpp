// Times reloads of logs of 1, 10 and 100 MB (without the pause) and prints them against the
// floor of reading, turning line breaks into CR LF and decoding: a whole reload, the first
// open into an empty view, Qt's own setPlainText alone, a reload after a 1 KB append (only the
// end of the view is rewritten), the stat of an idle tick, and the peak memory of a whole
// reload, measured in a child process per size.
//
//   bench_reload            all sizes; a summary of medians and ratios at the end
//   bench_reload --smoke    only 1 MB with few iterations (a check that it runs)
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/u_Vemtra.h"
#include "platform/CodePage.h"
#include "platform/FileAge.h"
#include "platform/FileReading.h"
#include "platform/Sleep.h"
#include "toolkit/LogView.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Memo.h"
#include "toolkit/ViewText.h"
#include "toolkit/core/LineBreaks.h"

namespace {

constexpr std::int64_t kMegabyte = 1000 * 1000;
bool smoke = false;

std::string LogLine(std::int64_t n) {
  return "2026-12-16 00:00:00.000 INFO  [worker-" + std::to_string(n % 8) + "] request " +
         std::to_string(n) + " served in 12 ms from cache shard 3\n";
}

// Logs of ~100-byte lines, made once per size and removed at the end.
class Logs {
 public:
  ~Logs() {
    if (!owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Of(std::int64_t megabytes) {
    auto found = paths_.find(megabytes);
    if (found != paths_.end()) return found->second;
    std::filesystem::create_directories(folder_);
    const std::string path = (folder_ / ("log-" + std::to_string(megabytes) + "mb.log")).string();
    std::ofstream out(path, std::ios::binary);
    std::int64_t written = 0;
    for (std::int64_t n = 0; written < megabytes * kMegabyte; ++n) {
      const std::string line = LogLine(n);
      out << line;
      written += static_cast<std::int64_t>(line.size());
    }
    return paths_.emplace(megabytes, path).first->second;
  }
  // A copy that the append benchmark may grow.
  std::string GrowingCopy(std::int64_t megabytes) {
    const std::string path = (folder_ / ("grow-" + std::to_string(megabytes) + "mb.log")).string();
    std::filesystem::copy_file(Of(megabytes), path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  void Disown() { owner_ = false; }

 private:
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("vemtra-bench-" + std::to_string(getpid()));
  std::map<std::int64_t, std::string> paths_;
  bool owner_ = true;
};

Logs& TheLogs() {
  static Logs logs;
  return logs;
}

// Seconds of every timed iteration, by benchmark and size; the summary takes medians.
std::map<std::string, std::map<std::int64_t, std::vector<double>>>& Samples() {
  static std::map<std::string, std::map<std::int64_t, std::vector<double>>> samples;
  return samples;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double MedianOf(const std::string& name, std::int64_t megabytes) {
  return Median(Samples()[name][megabytes]);
}

class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void Record(benchmark::State& state, const std::string& name, double seconds) {
  Samples()[name][state.range(0)].push_back(seconds);
  state.SetIterationTime(seconds);
}

// The floor: read, line-break pass and decode, nothing else.
void Floor(benchmark::State& state, unsigned codePage) {
  platform::SetActiveCodePage(codePage);
  const std::string& path = TheLogs().Of(state.range(0));
  for (auto _ : state) {
    Stopwatch clock;
    const std::string text = toolkit::AdjustLineBreaks(platform::ReadFileShared(path));
    const QString decoded = toolkit::ToQString(text);
    benchmark::DoNotOptimize(decoded.size());
    Record(state, codePage == platform::kCodePageUtf8 ? "floor" : "floor-sjis", clock.Seconds());
  }
  platform::SetActiveCodePage(platform::kCodePageUtf8);
}

// What every reload of a followed log pays before the comparison: the read and the line-break
// pass into a buffer that earlier reloads have used.
void LoadIntoUsedBuffer(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  std::string buffer;
  toolkit::LoadViewText(path, buffer);
  for (auto _ : state) {
    Stopwatch clock;
    toolkit::LoadViewText(path, buffer);
    benchmark::DoNotOptimize(buffer.data());
    Record(state, "load-reused", clock.Seconds());
  }
}

std::unique_ptr<T_Vemtra> ShownWindow(std::int32_t cursorPos) {
  auto window = std::make_unique<T_Vemtra>();
  window->resize(900, 700);
  window->show();
  QApplication::processEvents();
  window->FCursorPos = cursorPos;
  return window;
}

// A whole reload of a file already shown, the end rewrite switched off.
void WholeReload(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  auto window = ShownWindow(cpAlwaysTop);
  window->memLog->SetEndRewriteEnabled(false);
  window->FLogFileName = path;
  window->ReloadLog(path);
  QApplication::processEvents();
  for (auto _ : state) {
    Stopwatch clock;
    window->ReloadLog(path);
    QApplication::processEvents();  // the paint
    Record(state, "whole", clock.Seconds());
  }
}

// The same file loaded into a window that shows nothing yet.
void FirstOpen(benchmark::State& state) {
  const std::string& path = TheLogs().Of(state.range(0));
  for (auto _ : state) {
    auto window = ShownWindow(cpAlwaysTop);
    Stopwatch clock;
    window->ReloadLog(path);
    QApplication::processEvents();
    Record(state, "first-open", clock.Seconds());
  }
}

// Qt's own part of a whole reload: setPlainText of the decoded text and the paint.
void SetPlainTextAlone(benchmark::State& state) {
  const std::string text =
      toolkit::AdjustLineBreaks(platform::ReadFileShared(TheLogs().Of(state.range(0))));
  const QString decoded = toolkit::ToQString(text);
  QPlainTextEdit edit;
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setUndoRedoEnabled(false);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.resize(900, 500);
  edit.show();
  edit.setPlainText(decoded);
  QApplication::processEvents();
  for (auto _ : state) {
    Stopwatch clock;
    edit.setPlainText(decoded);
    QApplication::processEvents();
    Record(state, "setPlainText", clock.Seconds());
  }
}

// A reload after the log grew by about 1 KB: the case a followed log meets at every tick.
void AppendUpdate(benchmark::State& state, std::int32_t cursorPos) {
  const std::string path = TheLogs().GrowingCopy(state.range(0));
  auto window = ShownWindow(cursorPos);
  window->FLogFileName = path;
  window->ReloadLog(path);
  QApplication::processEvents();
  std::int64_t n = 0;
  std::string kilobyte;
  bool allRewroteEnd = true;
  for (auto _ : state) {
    kilobyte.clear();
    while (kilobyte.size() < 1000) kilobyte += LogLine(++n);
    {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      out << kilobyte;
    }
    Stopwatch clock;
    window->ReloadLog(path);
    QApplication::processEvents();
    Record(state, "append-" + std::to_string(cursorPos), clock.Seconds());
    allRewroteEnd = allRewroteEnd && window->memLog->LastReplacementRewroteEnd();
  }
  if (!allRewroteEnd) state.SkipWithError("an append was loaded by a whole replacement");
}

// The one lookup of an idle tick.
void IdleStat(benchmark::State& state) {
  const std::string& path = TheLogs().Of(1);
  for (auto _ : state) benchmark::DoNotOptimize(platform::FileAge(path));
}

// ---- Peak memory, one child process per size -------------------------------------------

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"). The peak is that of this process
// image alone: getrusage's ru_maxrss would carry the parent's peak over fork and exec.
long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t keyLength = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
      return std::strtol(line.c_str() + keyLength + 1, nullptr, 10);
    }
  }
  return -1;
}

// In the child: the open and one later whole reload; prints the resident size before and the
// peak after.
int PeakMemoryChild(const std::string& path) {
  auto window = ShownWindow(cpAlwaysTop);
  window->memLog->SetEndRewriteEnabled(false);
  const long before = StatusKilobytes("VmRSS");
  window->FLogFileName = path;
  window->ReloadLog(path);
  QApplication::processEvents();
  window->ReloadLog(path);
  QApplication::processEvents();
  std::printf("%ld %ld\n", before, StatusKilobytes("VmHWM"));
  return 0;
}

// Peak growth of the resident set in MB per log MB, or a negative value on failure.
double PeakMemoryPerMegabyte(const char* self, std::int64_t megabytes) {
  const std::string path = TheLogs().Of(megabytes);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    execl(self, self, "--peak-memory", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[128] = {};
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long before = 0;
  long after = 0;
  if (got <= 0 || std::sscanf(buffer, "%ld %ld", &before, &after) != 2) return -1;
  return static_cast<double>(after - before) * 1024.0 / static_cast<double>(megabytes * kMegabyte);
}

// ---- Summary -----------------------------------------------------------------------------

void PrintSummary(const std::vector<std::int64_t>& sizes,
                  const std::map<std::int64_t, double>& peak) {
  const auto ms = [](double seconds) { return seconds * 1000.0; };
  std::printf("\nMedians in ms; targets in brackets\n");
  std::printf("%-52s", "");
  for (std::int64_t mb : sizes) std::printf("%12lld MB", static_cast<long long>(mb));
  std::printf("\n");
  const auto row = [&](const char* label, auto value) {
    std::printf("%-52s", label);
    for (std::int64_t mb : sizes) std::printf("%15.3f", value(mb));
    std::printf("\n");
  };
  row("floor: read + line breaks + decode",
      [&](std::int64_t mb) { return ms(MedianOf("floor", mb)); });
  row("floor, Shift-JIS", [&](std::int64_t mb) { return ms(MedianOf("floor-sjis", mb)); });
  row("read + line breaks into a used buffer",
      [&](std::int64_t mb) { return ms(MedianOf("load-reused", mb)); });
  row("whole reload (setPlainText, marker, caret, paint)",
      [&](std::int64_t mb) { return ms(MedianOf("whole", mb)); });
  row("  of it setPlainText and paint alone",
      [&](std::int64_t mb) { return ms(MedianOf("setPlainText", mb)); });
  row("first open into an empty view",
      [&](std::int64_t mb) { return ms(MedianOf("first-open", mb)); });
  row("1 KB append, Always top [<= 10 ms]",
      [&](std::int64_t mb) { return ms(MedianOf("append-0", mb)); });
  row("1 KB append, Always bottom", [&](std::int64_t mb) { return ms(MedianOf("append-1", mb)); });
  row("1 KB append, Fix", [&](std::int64_t mb) { return ms(MedianOf("append-2", mb)); });
  std::printf("Ratios\n");
  row("1 KB append / floor [<= 0.05 at 100 MB]",
      [&](std::int64_t mb) { return MedianOf("append-0", mb) / MedianOf("floor", mb); });
  row("own work on top of setPlainText / whole [<= 0.10]", [&](std::int64_t mb) {
    const double whole = MedianOf("whole", mb);
    return (whole - MedianOf("setPlainText", mb)) / whole;
  });
  row("first open / whole reload [<= 1]",
      [&](std::int64_t mb) { return MedianOf("first-open", mb) / MedianOf("whole", mb); });
  row("whole reload / floor",
      [&](std::int64_t mb) { return MedianOf("whole", mb) / MedianOf("floor", mb); });
  row("peak memory, MB per log MB [<= 8 at 100 MB]", [&](std::int64_t mb) {
    const auto found = peak.find(mb);
    return found == peak.end() ? -1.0 : found->second;
  });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<char*> args(argv, argv + argc);
  std::string peakChildPath;
  for (auto it = args.begin(); it != args.end();) {
    if (std::strcmp(*it, "--smoke") == 0) {
      smoke = true;
      it = args.erase(it);
    } else if (std::strcmp(*it, "--peak-memory") == 0 && it + 1 != args.end()) {
      peakChildPath = *(it + 1);
      it = args.erase(it, it + 2);
    } else {
      ++it;
    }
  }
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  platform::SetSleepFunction([](std::uint32_t) {});
  if (!peakChildPath.empty()) {
    TheLogs().Disown();
    return PeakMemoryChild(peakChildPath);
  }

  const std::vector<std::int64_t> sizes =
      smoke ? std::vector<std::int64_t>{1} : std::vector<std::int64_t>{1, 10, 100};
  const auto add = [&](const char* name, auto function, std::int64_t mb, int fullIterations) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(mb)
        ->Iterations(smoke ? 2 : fullIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  for (std::int64_t mb : sizes) {
    const int few = mb >= 100 ? 3 : mb >= 10 ? 5 : 15;
    add(
        "Floor", [](benchmark::State& s) { Floor(s, platform::kCodePageUtf8); }, mb, few * 2);
    add(
        "FloorShiftJis", [](benchmark::State& s) { Floor(s, platform::kCodePageShiftJis); }, mb,
        few);
    add("LoadIntoUsedBuffer", LoadIntoUsedBuffer, mb, few * 2);
    add("WholeReload", WholeReload, mb, few);
    add("SetPlainTextAlone", SetPlainTextAlone, mb, few);
    add("FirstOpen", FirstOpen, mb, few);
    add(
        "AppendUpdate/AlwaysTop", [](benchmark::State& s) { AppendUpdate(s, cpAlwaysTop); }, mb,
        21);
    add(
        "AppendUpdate/AlwaysBottom", [](benchmark::State& s) { AppendUpdate(s, cpAlwaysBottom); },
        mb, 11);
    add(
        "AppendUpdate/Fix", [](benchmark::State& s) { AppendUpdate(s, cpFix); }, mb, 11);
  }
  benchmark::RegisterBenchmark("IdleTickStat", IdleStat);

  int benchArgc = static_cast<int>(args.size());
  benchmark::Initialize(&benchArgc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::map<std::int64_t, double> peak;
  for (std::int64_t mb : sizes) peak[mb] = PeakMemoryPerMegabyte(argv[0], mb);
  PrintSummary(sizes, peak);
  return 0;
}
