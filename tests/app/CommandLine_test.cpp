/*
 * Checks how program arguments turn into an action, a file name or an error text, how a file name
 * is made absolute, and how the file given at start gets opened. The first two are plain calls.
 * The OpenAtStart tests need the viewer window and a running event loop, because the call returns
 * before the file is opened; WaitUntil waits for the outcome, and window state, status texts and
 * history are compared afterwards.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "app/OpenAtStart.h"
#include "settings/IniFile.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Timer.h"

namespace {

using Action = CommandLine::Action;

// Puts a program name in front, where argv[0] stands. The list is a copy, so the caller's row is
// not changed. No null pointer follows the last argument, so the parser has to go by the count.
CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "vemtra");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, ReadsOptionsAndOneFile) {
  // After "--" an argument is a file name even with leading dashes, and a lone "-" is one as well.
  // An unknown option is reported even if --help follows it.
  const struct {
    std::vector<const char*> arguments;
    Action action;
    std::string fileName;
    std::string error;
  } cases[] = {
      {{}, Action::kRun, "", ""},
      {{"/var/log/syslog"}, Action::kRun, "/var/log/syslog", ""},
      {{"--help"}, Action::kHelp, "", ""},
      {{"--version"}, Action::kVersion, "", ""},
      {{"app.log", "--version"}, Action::kVersion, "", ""},
      {{"--", "--help"}, Action::kRun, "--help", ""},
      {{"--", "-"}, Action::kRun, "-", ""},
      {{"-"}, Action::kRun, "-", ""},
      {{"--verbose"}, Action::kUsageError, "", "unknown option '--verbose'"},
      {{"-h"}, Action::kUsageError, "", "unknown option '-h'"},
      {{"--bogus", "--help"}, Action::kUsageError, "", "unknown option '--bogus'"},
      {{"a.log", "b.log"}, Action::kUsageError, "", "only one file can be given"},
      {{"a.log", "--", "b.log"}, Action::kUsageError, "", "only one file can be given"},
      {{""}, Action::kUsageError, "", "the file name is empty"},
  };
  for (const auto& row : cases) {
    // The brackets make an empty argument visible in a failure message: it shows as [], while no
    // arguments show nothing.
    std::string shown;
    for (const char* argument : row.arguments) shown += std::string("[") + argument + "]";
    const CommandLine result = Parse(row.arguments);
    EXPECT_EQ(result.action, row.action) << shown;
    EXPECT_EQ(result.fileName, row.fileName) << shown;
    EXPECT_EQ(result.error, row.error) << shown;
  }
}

TEST(CommandLine, FullFileNameCountsFromTheCurrentDirectory) {
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  const std::string here = buffer;
  // The working directory belongs to the whole process, so the old one is noted before and
  // restored at the end for the tests that follow.
  ASSERT_EQ(chdir("/tmp"), 0);
  EXPECT_EQ(FullFileName("app.log"), "/tmp/app.log");
  EXPECT_EQ(FullFileName("./logs/../app.log"), "/tmp/app.log");
  EXPECT_EQ(FullFileName(".."), "/");
  EXPECT_EQ(FullFileName("/var/log/syslog"), "/var/log/syslog");
  EXPECT_EQ(FullFileName("/var//log/./syslog"), "/var/log/syslog");
  ASSERT_EQ(chdir(here.c_str()), 0);
}

// The file given at start is opened by the running loop, like a choice in the open dialog.
class OpenAtStartTest : public testing_support::ViewerTest {};

TEST_F(OpenAtStartTest, OpensAndFollowsTheFileOnceTheLoopRuns) {
  WriteLog("start.log", "one\r\ntwo\r\n");
  T_Vemtra& window = Window();
  OpenAtStart(window, "start.log");  // relative to the working directory, the test's folder
  EXPECT_EQ(window.FFollowState, lsNoFile) << "opened before the loop ran";
  ASSERT_TRUE(testing_support::WaitUntil([&] { return window.FFollowState == lsFollowing; }));
  const std::string full = Dir().File("start.log");
  EXPECT_EQ(window.FLogFileName, full);
  EXPECT_EQ(StatusText(1), full);
  EXPECT_EQ(StatusText(0), "Line:3");
  EXPECT_EQ(LastLineText(), "two\r\n");
  EXPECT_TRUE(window.Timer->Enabled());
  EXPECT_EQ(TIniFile(HistoryIniPath()).ReadString("HISTORY", "LIST", ""), full);
}

TEST_F(OpenAtStartTest, AFileThatCannotBeOpenedShowsTheErrorBoxAndTheWindowStays) {
  T_Vemtra& window = Window();
  // The box runs its own loop; a driver timer reads and closes it from inside that loop.
  std::vector<std::string> texts;
  // Declared after texts and therefore destroyed before it, so the timer cannot fire into a vector
  // that is gone.
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // Collects only while a box is visible; a later tick would otherwise replace the texts with an
    // empty list.
    if (testing_support::VisibleMessageBox()) texts = testing_support::CloseMessageBoxes();
  });
  driver.start(5);
  OpenAtStart(window, "missing.log");
  ASSERT_TRUE(testing_support::WaitUntil([&] { return !texts.empty(); }));
  driver.stop();
  const std::string full = Dir().File("missing.log");
  ASSERT_EQ(texts.size(), 1u);
  // A search from position 0 that must give 0 pins down the beginning of the message and leaves
  // the reason after it open.
  EXPECT_EQ(texts[0].rfind("ファイル \"" + full + "\". ", 0), 0u) << texts[0];
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.FFollowState, lsNoFile);
  EXPECT_EQ(StatusText(1), full);
  // Getting the default back shows that no entry was written; an empty default could not be told
  // from an empty entry.
  EXPECT_EQ(TIniFile(HistoryIniPath()).ReadString("HISTORY", "LIST", "<none>"), "<none>");
}

}  // namespace
