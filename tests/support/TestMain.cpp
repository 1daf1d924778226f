#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/CodePage.h"
#include "toolkit/OffscreenHints.h"

// Every test program gets a QApplication on the offscreen platform, so widget tests run
// without a display. Tests that need Shift-JIS set the code page themselves.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  toolkit::SilenceOffscreenHints();
  QApplication app(argc, argv);
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  return RUN_ALL_TESTS();
}
