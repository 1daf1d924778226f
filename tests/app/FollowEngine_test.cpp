/*
 * Checks how the window loads a followed log, where it leaves the caret, and when a timer tick
 * loads the file again. A typical test writes a file, sets the policy in FCursorPos before
 * OpenLogFile, and then compares the byte texts of the views and the status panels. There are two
 * ways to reload: bbtnRefreshClick loads whatever the stamp is, while TimerTimer loads only once
 * the file's age has passed FLastFileAge. Tests that rest on this comparison set the modification
 * time after writing, because a write stamps the file with the current time. Only the lock test
 * waits for the real timer; the other tick tests call its handler directly.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileAge.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/FileStamps.h"
#include "tests/support/LockHolder.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/Waiting.h"
#include "toolkit/Application.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/Timer.h"

namespace {

using testing_support::LocalTime;
using testing_support::NumberedLines;
using testing_support::SetModificationTime;
using testing_support::ViewerTest;

// One file content and policy with the views they must give. One line break is added along with
// the marker: behind it when the text is empty or ends in a break, otherwise in front of it. So
// "a\r\nb" gives "a\r\nb\r\n[ EOF ]", with nothing after the marker.
struct LoadCase {
  const char* name;
  // Raw bytes, which may hold a NUL; such a case must pass its length to the string constructor,
  // which would otherwise stop at the NUL.
  std::string file;
  std::int32_t cursorPos;
  std::string view;      // the log view's byte text after the load
  std::string lastLine;  // the last-line view's byte text
  // Counts the marker's line too, so an empty file gives 1 and "a\r\nb\r\n" gives 3.
  int lineCount;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LoadCase's namespace;
// without it a failure would print the struct as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadTest : public ViewerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ShowsFileWithMarkerLastLineAndCount) {
  const LoadCase& c = GetParam();
  T_Vemtra& window = Window();
  // Set before the load, since the policy also decides the text: cpAlwaysBottom strips blanks and
  // breaks at both ends, while cpAlwaysTop keeps them.
  window.FCursorPos = c.cursorPos;
  const std::string path = WriteLog("app.log", c.file);
  window.OpenLogFile(path);
  EXPECT_EQ(MemLogText(), c.view);
  EXPECT_EQ(LastLineText(), c.lastLine);
  EXPECT_EQ(StatusText(0), "Line:" + std::to_string(c.lineCount));
  EXPECT_EQ(StatusText(1), path);
  EXPECT_EQ(window.FFollowState, lsFollowing);
}

// Longer than the 4096 bytes the last-line view shows, so the cut is seen there while the log view
// keeps the whole line.
const std::string kLongLine(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Policies, LoadTest,
    ::testing::Values(
        LoadCase{"Empty", "", cpAlwaysTop, "[ EOF ]\r\n", "\r\n", 1},
        LoadCase{"TwoLinesWithBreak", "a\r\nb\r\n", cpAlwaysTop, "a\r\nb\r\n[ EOF ]\r\n", "b\r\n",
                 3},
        LoadCase{"TwoLinesWithoutBreak", "a\r\nb", cpAlwaysTop, "a\r\nb\r\n[ EOF ]", "b\r\n", 3},
        LoadCase{"BlankLastLine", "a\r\n\r\n", cpAlwaysTop, "a\r\n\r\n[ EOF ]\r\n", "\r\n", 3},
        LoadCase{"BlankLastLineStripped", "a\r\n\r\n", cpAlwaysBottom, "a\r\n[ EOF ]", "a\r\n", 2},
        LoadCase{"IndentAndBlanksStripped", "\r\n  \tfirst  line\r\nlast \t\r\n\r\n",
                 cpAlwaysBottom, "first  line\r\nlast\r\n[ EOF ]", "last\r\n", 3},
        LoadCase{"OnlyBlanksStripToNothing", " \r\n\t\r\n", cpAlwaysBottom, "[ EOF ]\r\n", "\r\n",
                 1},
        LoadCase{"LoneCrAndLf", "a\rb\nc", cpAlwaysTop, "a\r\nb\r\nc\r\n[ EOF ]", "c\r\n", 4},
        LoadCase{"NulEndsText", std::string("ab\r\ncd\0ef\r\ngh", 13), cpAlwaysTop,
                 "ab\r\ncd\r\n[ EOF ]", "cd\r\n", 3},
        LoadCase{"OtherPolicyActsAsTop", "a\r\n\r\n", 7, "a\r\n\r\n[ EOF ]\r\n", "\r\n", 3},
        LoadCase{"LongLastLineCut", "a\r\n" + kLongLine, cpAlwaysTop,
                 "a\r\n" + kLongLine + "\r\n[ EOF ]", std::string(4096, 'x') + "\r\n", 3}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Under Shift-JIS a lead byte keeps a CR or LF behind it as its second byte: that byte ends no
// line, in the count or in the line numbers Fix keeps.
TEST_F(ViewerTest, ShiftJisSecondByteBreaksNoLine) {
  // Must be in force before the load and stay so through the refresh, because both split the bytes
  // into lines by the code page.
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  T_Vemtra& window = Window();
  window.FCursorPos = cpFix;
  const std::string path = WriteLog("sjis.log", "abc\x82\r\ndef\r\n\x82\nghi\r\n");
  window.OpenLogFile(path);
  EXPECT_EQ(MemLogText(), "abc\x82\r\r\ndef\r\n\x82\nghi\r\n[ EOF ]\r\n");
  EXPECT_EQ(StatusText(0), "Line:4");
  EXPECT_EQ(window.memLog->LineIndex(1), 7);
  EXPECT_EQ(window.memLog->LineIndex(2), 12);

  window.memLog->SetSel(13, 13);
  window.bbtnRefreshClick();
  EXPECT_EQ(window.FCaretLine, 2);
  EXPECT_EQ(window.memLog->SelStart(), 12);
}

TEST_F(ViewerTest, CaretEndsBehindTheMarker) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  window.OpenLogFile(WriteLog("a.log", "one\r\ntwo\r\n"));
  // Behind the marker's line break: the start of the empty line after the marker.
  EXPECT_EQ(window.memLog->SelStart(), window.memLog->LineIndex(3));

  window.FCursorPos = cpAlwaysBottom;
  window.bbtnRefreshClick();
  EXPECT_EQ(window.memLog->LineFromChar(window.memLog->SelStart()), 2);
  EXPECT_EQ(window.memLog->SelStart(), window.memLog->LineIndex(2) + 7);
}

TEST_F(ViewerTest, FixKeepsTheCaretLineAndScrollsTheLineAboveToTheTop) {
  T_Vemtra& window = Window();
  // A widget reports focus only in an active window. Refresh takes the focus first, so that
  // finding it in the log view later proves that the load moved it.
  window.activateWindow();
  ASSERT_TRUE(testing_support::WaitUntil([&] { return window.isActiveWindow(); }));
  window.bbtnRefresh->setFocus();
  window.FCursorPos = cpFix;
  const std::string path = WriteLog("fix.log", NumberedLines(200));
  window.OpenLogFile(path);
  // Opened into an empty view: caret line 0, the view from the first line, the focus there.
  EXPECT_EQ(window.memLog->SelStart(), 0);
  EXPECT_EQ(window.memLog->FirstVisibleLine(), 0);
  EXPECT_TRUE(window.memLog->hasFocus());

  window.memLog->SetSel(window.memLog->LineIndex(10) + 3, window.memLog->LineIndex(10) + 3);
  WriteLog("fix.log", NumberedLines(300));
  window.bbtnRefreshClick();
  EXPECT_EQ(window.FCaretLine, 10);
  EXPECT_EQ(window.memLog->SelStart(), window.memLog->LineIndex(10));
  EXPECT_EQ(window.memLog->FirstVisibleLine(), 9);

  // A shorter file has no line 150: the caret stays behind the marker's line break.
  window.memLog->SetSel(window.memLog->LineIndex(150), window.memLog->LineIndex(150));
  WriteLog("fix.log", NumberedLines(5));
  window.bbtnRefreshClick();
  EXPECT_EQ(window.memLog->LineFromChar(window.memLog->SelStart()), 6);
  EXPECT_EQ(window.memLog->SelStart(), window.memLog->LineIndex(6));
}

TEST_F(ViewerTest, UserEditsAreReplacedAtTheNextReload) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::string path = WriteLog("e.log", "kept\r\n");
  window.OpenLogFile(path);
  // Changes the view alone. The file keeps its content and stamp, and Refresh still rebuilds the
  // text from it.
  window.memLog->InsertText("typed");
  window.bbtnRefreshClick();
  EXPECT_EQ(MemLogText(), "kept\r\n[ EOF ]\r\n");
}

// The timer's tick is driven by hand so the stamps decide, not the clock.
TEST_F(ViewerTest, TickReloadsOnlyWhenTheStampAdvances) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::string path = WriteLog("t.log", "v1\r\n");
  // Ages count in steps of two seconds, so the stamps here use fixed even seconds; the clock's own
  // time could fall on either side of a step.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);
  ASSERT_EQ(window.FLastFileAge, platform::FileAge(path));

  // A second write within the same two-second step is not seen.
  WriteLog("t.log", "v2\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 1));
  window.TimerTimer();
  EXPECT_EQ(MemLogText(), "v1\r\n[ EOF ]\r\n");

  // One full step past the recorded age, which makes this the first stamp that counts as newer.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 2));
  window.TimerTimer();
  EXPECT_EQ(MemLogText(), "v2\r\n[ EOF ]\r\n");

  // A stamp that goes back loads nothing until it passes the recorded one.
  WriteLog("t.log", "old\r\n");
  SetModificationTime(path, LocalTime(2023, 1, 1, 0, 0, 0));
  window.TimerTimer();
  EXPECT_EQ(MemLogText(), "v2\r\n[ EOF ]\r\n");
  // The older stamp did not replace the recorded 12:00:02, so the file must pass that time, and
  // not merely 2023, to be loaded.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 4));
  window.TimerTimer();
  EXPECT_EQ(MemLogText(), "old\r\n[ EOF ]\r\n");
}

TEST_F(ViewerTest, DeletedFileIsNoErrorAndLoadsAgainWhenRecreated) {
  T_Vemtra& window = Window();
  const std::string path = WriteLog("d.log", "before\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);
  const std::int32_t recorded = window.FLastFileAge;
  ASSERT_EQ(unlink(path.c_str()), 0);
  window.TimerTimer();
  // The age survives the deletion, so the recreated file is measured against it and needs a later
  // stamp, here 13:00 against 12:00.
  EXPECT_EQ(window.FLastFileAge, recorded);
  EXPECT_EQ(LastLineText(), "before\r\n");
  WriteLog("d.log", "after\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 13, 0, 0));
  window.TimerTimer();
  EXPECT_EQ(LastLineText(), "after\r\n");
}

TEST_F(ViewerTest, RefreshDoesNotRecordTheAge) {
  T_Vemtra& window = Window();
  const std::string path = WriteLog("r.log", "1\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);
  const std::int32_t recorded = window.FLastFileAge;
  WriteLog("r.log", "2\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 10));
  window.bbtnRefreshClick();
  EXPECT_EQ(LastLineText(), "2\r\n");
  // Refresh shows the new text but leaves the old age in place, so FileChanged still reports the
  // change afterwards.
  EXPECT_EQ(window.FLastFileAge, recorded);
  EXPECT_TRUE(window.FileChanged(path));
}

TEST_F(ViewerTest, FailedOpenTakesNameAndAgeButNotTheState) {
  T_Vemtra& window = Window();
  const std::string missing = Dir().File("missing.log");
  EXPECT_THROW(window.OpenLogFile(missing), EFOpenError);
  // The name, its panel and the age are taken even though the load throws; the follow state, the
  // timer and the line panel stay as they were before the open.
  EXPECT_EQ(window.FLogFileName, missing);
  EXPECT_EQ(StatusText(1), missing);
  EXPECT_EQ(window.FLastFileAge, -1);
  EXPECT_EQ(window.FFollowState, lsNoFile);
  EXPECT_FALSE(window.Timer->Enabled());
  EXPECT_EQ(StatusText(0), "");
}

TEST_F(ViewerTest, FailedReloadKeepsViewsAndReportsTheFileOpenError) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::string path = WriteLog("gone.log", "kept\r\n");
  window.OpenLogFile(path);
  ASSERT_EQ(unlink(path.c_str()), 0);
  try {
    window.bbtnRefreshClick();
    FAIL() << "the reload did not fail";
  } catch (const EFOpenError& error) {
    const std::string message = error.Message();
    // Only the fixed start and end are compared, because the text between them is the system's own
    // wording of the error.
    EXPECT_EQ(message.rfind("ファイル \"" + path + "\". ", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with(" は開けません")) << message;
  }
  EXPECT_EQ(MemLogText(), "kept\r\n[ EOF ]\r\n");
  EXPECT_EQ(LastLineText(), "kept\r\n");
  EXPECT_EQ(StatusText(0), "Line:2");
}

// A writer holding a write lock makes every reload fail, one error box per detected change.
TEST_F(ViewerTest, WriteLockHeldByAnotherProcessFailsEachDetectedChange) {
  T_Vemtra& window = Window();
  const std::string path = WriteLog("locked.log", "start\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);

  testing_support::LockHolder writer(path);
  ASSERT_TRUE(writer.Locked());

  // Error boxes run their own loops; a driver timer acts from inside whichever loop runs.
  auto& app = toolkit::TApplication::Instance();
  // The application object is shared by the whole process and its count may not start at zero, so
  // the stages compare against this value.
  const int boxesBefore = app.ErrorBoxesShown();
  std::vector<std::string> texts;
  int stage = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // Each stage waits for one more box and then moves on, so that later timeouts do not repeat
    // its step. Both boxes stay open until the second has appeared, then they are closed together
    // and their texts kept.
    if (stage == 0 && app.ErrorBoxesShown() == boxesBefore + 1) {
      // The next detected change fails too and stacks its own box on top of the first.
      SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 4));
      stage = 1;
    } else if (stage == 1 && app.ErrorBoxesShown() == boxesBefore + 2) {
      texts = testing_support::CloseMessageBoxes();
      stage = 2;
    }
  });
  driver.start(5);
  // Both are needed: the handler sets the interval from FRefreshMs, so a changed interval alone
  // would last only until the next tick.
  window.FRefreshMs = 10;
  window.Timer->SetInterval(10);
  // Comes last, because it sets off the first failure and the driver must already be running to
  // close the boxes.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 2));
  EXPECT_TRUE(testing_support::WaitUntil([&] { return stage == 2; }));
  driver.stop();
  EXPECT_EQ(texts.size(), 2u);
  for (const std::string& text : texts) EXPECT_NE(text.find(path), std::string::npos) << text;
  EXPECT_EQ(LastLineText(), "start\r\n");

  writer.Release();
  WriteLog("locked.log", "free\r\n");
  // A step beyond 12:00:04, the last stamp used under the lock, so the timer finds a new change
  // once the lock is gone.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 6));
  EXPECT_TRUE(testing_support::WaitUntil([this] { return LastLineText() == "free\r\n"; }));
  // Stops the 10 ms ticks before the fixture is torn down.
  window.Timer->SetEnabled(false);
}

TEST_F(ViewerTest, TimerRunsWithTheRefreshPeriodAndPeriodZeroStopsTicks) {
  T_Vemtra& window = Window();
  window.FRefreshMs = 3000;
  window.OpenLogFile(WriteLog("p.log", "x\r\n"));
  EXPECT_TRUE(window.Timer->Enabled());
  EXPECT_EQ(window.Timer->Interval(), 3000u);

  // A new period takes effect when the handler or Refresh next runs. Zero ends the ticks, yet the
  // window still counts as following and Stop stays enabled.
  window.FRefreshMs = 0;
  window.TimerTimer();
  EXPECT_EQ(window.Timer->Interval(), 0u);
  EXPECT_EQ(window.FFollowState, lsFollowing);
  EXPECT_TRUE(window.bbtnStopLoging->isEnabled());

  window.FRefreshMs = -1000;
  window.bbtnRefreshClick();
  // The interval is unsigned and 32 bits wide, so -1000 wraps round to 4294967296 - 1000.
  EXPECT_EQ(window.Timer->Interval(), 4294966296u);
}

}  // namespace
