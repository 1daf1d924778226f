/*
 * Sets the process-wide sleep function, working directory and executable path for a test before
 * its window exists, and resets them afterwards. The window is created at the first Window() call,
 * so files written earlier are there when it is shown. The text getters dereference it unchecked,
 * so Window() must be called before them.
 */
#include "tests/app/ViewerFixture.h"

#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include "platform/ProcessPaths.h"
#include "platform/Sleep.h"
#include "tests/support/MessageBoxes.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/StatusBar.h"

namespace testing_support {

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

void ViewerTest::SetUp() {
  previousSleep_ = platform::SetSleepFunction([](std::uint32_t) {});
  char buffer[4096];
  previousDirectory_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  platform::OverrideExecutablePathForTesting(dir_.File("vemtra"));
}

void ViewerTest::TearDown() {
  CloseMessageBoxes();
  // Destroyed before the settings below are reset, so its destructor still runs with the test's
  // paths and sleep function.
  window_.reset();
  platform::OverrideExecutablePathForTesting("");
  platform::SetSleepFunction(previousSleep_);
  ASSERT_EQ(chdir(previousDirectory_.c_str()), 0);
}

T_Vemtra& ViewerTest::Window() {
  if (!window_) {
    window_ = std::make_unique<T_Vemtra>();
    window_->show();
    QApplication::processEvents();
  }
  return *window_;
}

std::string ViewerTest::MemLogText() const { return window_->memLog->Text(); }
std::string ViewerTest::LastLineText() const { return window_->memNewLn->Text(); }
std::string ViewerTest::StatusText(int panel) const {
  return window_->StatusBar1->PanelText(panel);
}

}  // namespace testing_support
