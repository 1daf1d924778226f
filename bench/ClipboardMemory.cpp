// What Select All and Copy of a big log costs in memory: resident growth and peak after the
// copy, after another program asked for the text, and after the view's text changed. Figures in
// MB against the state before the copy; the peak is reset before each step.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/ProcessMemory.h"
#include "platform/CodePage.h"
#include "toolkit/LogView.h"

namespace {

using bench::StatusKilobytes;

// The peak starts again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;

  toolkit::TLogView view;
  {
    std::string text;
    const std::string line = std::string(98, 'x') + "\r\n";
    text.reserve(static_cast<std::size_t>(megabytes) * 1000 * 1000);
    while (text.size() + line.size() <= text.capacity()) text += line;
    view.ReplaceText(std::move(text));
  }
  const double base = static_cast<double>(StatusKilobytes("VmRSS"));
  auto report = [&](const char* step) {
    std::printf("%-34s resident %+8.1f MB   peak %+8.1f MB\n", step,
                (static_cast<double>(StatusKilobytes("VmRSS")) - base) / 1000.0,
                (static_cast<double>(StatusKilobytes("VmHWM")) - base) / 1000.0);
    ResetPeak();
  };
  std::printf("log %ld MB, resident before the copy %.1f MB\n", megabytes, base / 1000.0);
  ResetPeak();
  view.SelectAll();
  view.Copy();
  report("Select All + Copy");
  qsizetype answered = 0;
  {
    const QByteArray asked =
        QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
    answered = asked.size();
  }
  report("another program asked for it");
  view.SetSel(0, 0);
  view.InsertText("x");
  report("the view's text changed");
  std::printf("another program got %lld bytes\n", static_cast<long long>(answered));
  return answered == 0 ? 1 : 0;
}
