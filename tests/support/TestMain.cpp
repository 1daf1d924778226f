#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/CodePage.h"

namespace {

// The offscreen platform warns about window hints it cannot pass on; that says nothing about
// the code under test.
QtMessageHandler defaultHandler = nullptr;

void QuietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("propagateSizeHints"))) return;
  if (defaultHandler) defaultHandler(type, context, text);
}

}  // namespace

// Every test program gets a QApplication on the offscreen platform, so widget tests run
// without a display. Tests that need Shift-JIS set the code page themselves.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  defaultHandler = qInstallMessageHandler(QuietOffscreenHints);
  QApplication app(argc, argv);
  platform::SetActiveCodePage(platform::kCodePageUtf8);
  return RUN_ALL_TESTS();
}
