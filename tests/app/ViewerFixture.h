#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/u_Vemtra.h"
#include "platform/Sleep.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// "line 0" CR LF "line 1" CR LF ... for `count` lines.
std::string NumberedLines(int count);

// A main window in a folder of its own: the working directory (preferences) and the
// executable's folder (history) both point into a temporary folder, and reloads do not pause.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the window (reading the preferences written before).
  T_Vemtra& Window();

  std::string WriteLog(const std::string& name, std::string_view bytes) {
    return dir_.Write(name, bytes);
  }
  const TempDir& Dir() const { return dir_; }
  std::string MemLogText() const;
  std::string LastLineText() const;
  std::string StatusText(int panel) const;
  std::string HistoryIniPath() const { return dir_.File("vemtra.ini"); }

 private:
  TempDir dir_;
  std::string previousDirectory_;
  platform::SleepFunction previousSleep_ = nullptr;
  std::unique_ptr<T_Vemtra> window_;
};

}  // namespace testing_support
