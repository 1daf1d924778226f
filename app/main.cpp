// The program: start-up, the main window's message loop, and the end.
#include <QApplication>
#include <cstdio>
#include <string>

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

  if (const std::string missing = toolkit::MissingDisplayReason(); !missing.empty()) {
    std::fprintf(stderr, "vemtra: cannot start: %s\n", missing.c_str());
    return 1;
  }

  // The program reads no command-line arguments; only the program name goes to Qt.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  toolkit::InstallFontSubstitutions();
  QApplication::setWindowIcon(ApplicationIcon());
  auto& app = toolkit::TApplication::Instance();
  app.SetTitle(platform::Utf8ToAnsi("MIRO FEN Vemtra"));

  T_Vemtra mainWindow;
  mainWindow.show();
  return QApplication::exec();
}
