/*
 * Drives one viewer window per test through its menu actions, buttons, key events and handler
 * methods, then checks the follow state, enabling, texts and scroll bars that result. Window()
 * builds the window at its first call, so a test that needs a preferences file writes it before
 * that call. Opening a log starts following with the timer on, and stop and restart switch the
 * timer off and on again together with the enabling.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "tests/app/ViewerFixture.h"
#include "tests/support/FileStamps.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/Timer.h"

namespace {

using testing_support::ViewerTest;

struct Enabling {
  bool open, stop, restart;
};

// Checks that each button agrees with its menu action, so the three button states returned stand
// for both. A mismatch is reported but does not end the test, because EXPECT_EQ is not fatal.
Enabling EnablingOf(const T_Vemtra& window) {
  EXPECT_EQ(window.bbtnOpenLogFile->isEnabled(), window.mitmOpen->isEnabled());
  EXPECT_EQ(window.bbtnStopLoging->isEnabled(), window.mitmStop->isEnabled());
  EXPECT_EQ(window.bbtnRestartLoging->isEnabled(), window.mitmRestart->isEnabled());
  return {window.bbtnOpenLogFile->isEnabled(), window.bbtnStopLoging->isEnabled(),
          window.bbtnRestartLoging->isEnabled()};
}

void ExpectEnabling(const T_Vemtra& window, Enabling expected) {
  const Enabling actual = EnablingOf(window);
  EXPECT_EQ(actual.open, expected.open);
  EXPECT_EQ(actual.stop, expected.stop);
  EXPECT_EQ(actual.restart, expected.restart);
}

TEST_F(ViewerTest, StartsWithNoFileAndDefaultPreferences) {
  T_Vemtra& window = Window();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("MIRO FEN Vemtra"));
  EXPECT_EQ(window.FFollowState, lsNoFile);
  EXPECT_EQ(window.FFileMenuBaseCount, 8);
  ExpectEnabling(window, {true, false, false});
  for (QAction* always : {window.mitmRefresh, window.mitmClose, window.mitmPreference,
                          window.mitmFont, window.mitmVersion}) {
    EXPECT_TRUE(always->isEnabled());
  }
  EXPECT_TRUE(window.ckbWordwrap->isEnabled());
  EXPECT_EQ(StatusText(0), "");
  EXPECT_EQ(StatusText(1), "");
  EXPECT_EQ(window.FCursorPos, 1);
  EXPECT_EQ(window.FRefreshMs, 5000);
  EXPECT_FALSE(window.Timer->Enabled());
  window.bbtnRefreshClick();  // nothing to reload
  EXPECT_EQ(MemLogText(), "");
}

TEST_F(ViewerTest, ReadsPreferencesWhenShown) {
  // Written before Window(), which reads it while showing the window. Section and key match
  // without regard to case, blanks around the equals sign are dropped, and the quoted hexadecimal
  // 0x10 is 16, so 16 * 1000 gives 16000.
  Dir().Write("Vemtra.ini", "[app]\r\ncursorpos = 7\r\nREFRESH=\"0x10\"\r\n");
  T_Vemtra& window = Window();
  EXPECT_EQ(window.FCursorPos, 7);
  EXPECT_EQ(window.FRefreshMs, 16000);
}

TEST_F(ViewerTest, RefreshPeriodMultipliesInThirtyTwoBits) {
  // The smallest value that overflows: 2147483 would give 2,147,483,000, still under the signed
  // limit of 2,147,483,647.
  Dir().Write("Vemtra.ini", "[APP]\r\nREFRESH=2147484\r\n");
  // 2,147,484,000 does not fit: it wraps to 2,147,484,000 - 2^32.
  EXPECT_EQ(Window().FRefreshMs, -2147483296);
}

TEST_F(ViewerTest, StopAndRestartFollowTheEnablingTable) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("s.log", "a\r\n"));
  ExpectEnabling(window, {false, true, false});
  EXPECT_TRUE(window.Timer->Enabled());

  window.mitmStop->trigger();
  EXPECT_EQ(window.FFollowState, lsStopped);
  EXPECT_FALSE(window.Timer->Enabled());
  ExpectEnabling(window, {true, false, true});

  window.bbtnRestartLoging->click();
  EXPECT_EQ(window.FFollowState, lsFollowing);
  EXPECT_TRUE(window.Timer->Enabled());
  ExpectEnabling(window, {false, true, false});
}

TEST_F(ViewerTest, RestartComparesWithTheAgeRecordedBeforeTheStop) {
  using testing_support::LocalTime;
  using testing_support::SetModificationTime;
  T_Vemtra& window = Window();
  const std::string path = WriteLog("w.log", "one\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);
  window.bbtnStopLogingClick();
  WriteLog("w.log", "two\r\n");
  // Stamped after the write, which would otherwise leave the current time on the file. The restart
  // must keep the 12:00:00 recorded before the stop; if it took 12:00:08 instead, the next tick
  // would see no change and miss the new line.
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 8));
  window.bbtnRestartLogingClick();
  EXPECT_EQ(LastLineText(), "one\r\n");  // nothing reloaded at once
  window.TimerTimer();                   // the first tick after the restart
  EXPECT_EQ(LastLineText(), "two\r\n");
}

void Press(QWidget* target, int key) {
  // sendEvent delivers before it returns and does not take ownership, so the events can live on
  // the stack and callers can check the effect at once.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST_F(ViewerTest, EscapeStopsWhileFollowingAndClosesOtherwise) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("k.log", "a\r\n"));
  window.bbtnRefresh->setFocus();
  Press(window.bbtnRefresh, Qt::Key_Escape);
  EXPECT_EQ(window.FFollowState, lsStopped);
  EXPECT_TRUE(window.isVisible());

  Press(window.bbtnRefresh, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ViewerTest, EnterInTheLogViewStartsANewLine) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("n.log", "a\r\n"));
  window.bbtnStopLogingClick();
  window.memLog->setFocus();
  // An empty selection at 0 puts the caret before the first line, so the new line break lands
  // ahead of "a".
  window.memLog->SetSel(0, 0);
  Press(window.memLog, Qt::Key_Return);
  EXPECT_EQ(MemLogText(), "\r\na\r\n[ EOF ]");  // stripped under the default policy
  EXPECT_EQ(window.FFollowState, lsStopped);
}

TEST_F(ViewerTest, WordwrapSwitchesTheLastLineViewOnly) {
  T_Vemtra& window = Window();
  using Bars = toolkit::TMemo::ScrollBars;
  EXPECT_EQ(window.memNewLn->ScrollBarsShown(), Bars::Horizontal);
  EXPECT_FALSE(window.memNewLn->WordWrap());
  window.ckbWordwrap->click();
  EXPECT_TRUE(window.memNewLn->WordWrap());
  EXPECT_EQ(window.memNewLn->ScrollBarsShown(), Bars::Vertical);
  window.ckbWordwrap->click();
  EXPECT_FALSE(window.memNewLn->WordWrap());
  // Unwrapping does not bring back the initial state: the view starts with Horizontal, shows
  // Vertical while wrapped, and has Both afterwards.
  EXPECT_EQ(window.memNewLn->ScrollBarsShown(), Bars::Both);
  EXPECT_FALSE(window.memLog->WordWrap());
  EXPECT_EQ(window.memLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(window.memLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(ViewerTest, ControlsHaveAccessibleNames) {
  T_Vemtra& window = Window();
  EXPECT_EQ(window.memLog->accessibleName(), QStringLiteral("Log"));
  EXPECT_EQ(window.memNewLn->accessibleName(), QStringLiteral("Last line"));
  EXPECT_EQ(window.bbtnStopLoging->accessibleName(), QStringLiteral("Stop"));
}

}  // namespace
