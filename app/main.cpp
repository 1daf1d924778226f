// The program: start-up, the main window's message loop, and the end.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "app/CommandLine.h"
#include "app/OpenAtStart.h"
#include "app/u_Vemtra.h"
#include "common/about/ApplicationIcon.h"
#include "common/errors/MRFException.h"
#include "platform/CodePage.h"
#include "toolkit/Application.h"
#include "toolkit/DisplayCheck.h"
#include "toolkit/Fonts.h"

int main(int argc, char** argv) {
  platform::InitActiveCodePageFromLocale();

  // The error vocabulary's provider lives from start-up to the end of the program.
  InitializeMRFException();
  struct EndOfProgram {
    ~EndOfProgram() { FinalizeMRFException(); }
  } endOfProgram;

  // These answers need no display.
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      try {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "vemtra: %s\n", error.what());
        return 1;
      }
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "vemtra: %s (see vemtra --help)\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::kRun:
      break;
  }

  if (const std::string missing = toolkit::MissingDisplayReason(); !missing.empty()) {
    std::fprintf(stderr, "vemtra: cannot start: %s\n", missing.c_str());
    return 1;
  }

  // The arguments are the program's own; only the program name goes to Qt.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  toolkit::InstallFontSubstitutions();
  QApplication::setWindowIcon(ApplicationIcon());
  // Lets the desktop match the window to the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(VEMTRA_APPLICATION_ID));
  auto& app = toolkit::TApplication::Instance();
  app.SetTitle(platform::Utf8ToAnsi("MIRO FEN Vemtra"));

  T_Vemtra mainWindow;
  mainWindow.show();
  if (!commandLine.fileName.empty()) OpenAtStart(mainWindow, commandLine.fileName);
  return QApplication::exec();
}
