#include "bench/FollowChild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench/BenchLogs.h"
#include "bench/BenchWindow.h"
#include "bench/ProcessMemory.h"
#include "bench/Timing.h"
#include "toolkit/LogView.h"

namespace bench {

int FollowChildMain(const std::string& path) {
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

  std::printf("%ld %ld %.6f %.6f %.6f %.6f %d %ld %ld %lld %ld\n", before, StatusKilobytes("VmHWM"),
              openSeconds, appendSeconds[0], appendSeconds[1], wholeSeconds, rewroteEnd ? 1 : 0,
              afterOpen, afterAppends, static_cast<long long>(window->memLog->StoredLineCount()),
              StatusKilobytes("VmRSS"));
  return 0;
}

FollowFigures RunFollowChild(const std::string& self, const std::string& path) {
  FollowFigures figures;
  std::error_code error;
  const auto logBytes = std::filesystem::file_size(path, error);
  int pipeFds[2];
  if (error || pipe(pipeFds) != 0) {
    figures.problem = "no log or no pipe";
    return figures;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    execl(self.c_str(), self.c_str(), "--follow-child", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long before = 0;
  long after = 0;
  int rewrote = 0;
  long afterOpen = 0;
  long afterAppends = 0;
  long long lines = 0;
  long steady = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%ld %ld %lf %lf %lf %lf %d %ld %ld %lld %ld", &before, &after,
                  &figures.openSeconds, &figures.firstAppendSeconds, &figures.appendSeconds,
                  &figures.wholeSeconds, &rewrote, &afterOpen, &afterAppends, &lines,
                  &steady) != 11) {
    figures.problem = "the child process failed: " + output;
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
