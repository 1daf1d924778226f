// Renders the project's own screenshots for the README: the main window following a sample
// log. Usage: vemtra_screenshots <output folder>
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/u_Vemtra.h"
#include "platform/CodePage.h"
#include "platform/ProcessPaths.h"
#include "platform/Sleep.h"
#include "toolkit/Application.h"
#include "toolkit/Fonts.h"
#include "toolkit/OffscreenHints.h"

namespace {

// Gives back the path of a fresh log of 41 lines in `folder`. Binary mode writes the CR LF pairs
// exactly as spelled, and the stream is closed on return, so the caller opens a finished file.
std::string WriteSampleLog(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "service.log";
  std::ofstream out(path, std::ios::binary);
  const char* levels[] = {"INFO ", "INFO ", "DEBUG", "WARN ", "INFO "};
  for (int i = 0; i < 40; ++i) {
    char line[160];
    // Each field is computed from i, so every run writes the same bytes. For i = 39 the line reads
    // 09:06:33.443, INFO, worker-3, request 1239, served in 30 ms.
    std::snprintf(line, sizeof line,
                  "2026-12-16 09:%02d:%02d.%03d %s [worker-%d] request %d served in %d ms\r\n",
                  i / 6, (i * 7) % 60, (i * 37) % 1000, levels[i % 5], i % 4, 1200 + i,
                  3 + (i * 13) % 40);
    out << line;
  }
  out << "2026-12-16 09:06:58.120 INFO  [main] 受信キューを再接続しました (queue=orders)\r\n";
  return path.string();
}

}  // namespace

// Exits with 0 when the picture was saved, 1 when saving failed and 2 on wrong usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path output = argv[1];
  std::filesystem::create_directories(output);
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "vemtra-screenshots";
  std::filesystem::create_directories(work);

  // Widgets render the same off screen; no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt keeps a reference to this count, so it must outlive the application object. The value 1
  // shows Qt the program name alone, not the folder argument.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  toolkit::SilenceOffscreenHints();
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  platform::SetSleepFunction([](std::uint32_t) {});
  toolkit::InstallFontSubstitutions();
  toolkit::TApplication::Instance().SetTitle("MIRO FEN Vemtra");
  std::filesystem::current_path(work);
  // The sample opening goes into a history file of its own, not the developer's.
  platform::OverrideExecutablePathForTesting((work / "vemtra").string());

  T_Vemtra window;
  window.show();
  QApplication::processEvents();
  // Set before the log is opened, so that the opening already runs with this cursor mode.
  window.FCursorPos = cpAlwaysBottom;
  window.OpenLogFile(WriteSampleLog(work));
  // Lets events queued by the opening run before the window is grabbed.
  QApplication::processEvents();
  const bool saved =
      window.grab().save(QString::fromStdString((output / "main-window.png").string()));
  std::filesystem::remove_all(work);
  return saved ? 0 : 1;
}
