#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <climits>
#include <stdexcept>

#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"
#include "toolkit/Application.h"

namespace toolkit {
namespace {

using testing_support::ModalWatcher;
using testing_support::WaitUntil;

QTimer* InnerTimer(TTimer& timer) { return timer.findChild<QTimer*>(); }

// Lets the running wait visibly shrink, so that a restart shows as a jump back up.
int RemainingAfterSomeTime(QTimer* inner, int period) {
  EXPECT_TRUE(WaitUntil([&] { return inner->remainingTime() < period - 20; }));
  return inner->remainingTime();
}

TEST(Timer, IsOffWithOneSecondAtCreation) {
  QObject owner;
  TTimer timer(&owner);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000U);
  EXPECT_FALSE(InnerTimer(timer)->isActive());
}

TEST(Timer, TicksWhileEnabledAndStopsWhenSwitchedOff) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(5);
  timer.SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  EXPECT_FALSE(InnerTimer(timer)->isActive());
}

TEST(Timer, SamePeriodOrSwitchingOnAgainKeepsTheRunningWait) {
  TTimer timer(nullptr);
  timer.SetInterval(100000);
  timer.SetEnabled(true);
  QTimer* inner = InnerTimer(timer);
  const int remaining = RemainingAfterSomeTime(inner, 100000);

  timer.SetEnabled(true);
  timer.SetInterval(100000);
  EXPECT_LE(inner->remainingTime(), remaining);

  // A different period starts a fresh wait at once.
  timer.SetInterval(100001);
  EXPECT_GT(inner->remainingTime(), remaining);
  EXPECT_EQ(inner->interval(), 100001);
}

TEST(Timer, SwitchingOnAfterOffStartsAFreshPeriod) {
  TTimer timer(nullptr);
  timer.SetInterval(100000);
  timer.SetEnabled(true);
  QTimer* inner = InnerTimer(timer);
  const int remaining = RemainingAfterSomeTime(inner, 100000);
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  EXPECT_GT(inner->remainingTime(), remaining);
}

TEST(Timer, PeriodZeroGivesNoTicksUntilANewPeriodComes) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(0);
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(InnerTimer(timer)->isActive());

  timer.SetInterval(5);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 1; }));
}

TEST(Timer, PeriodsBeyondQtsIntRangeAreAccepted) {
  for (const std::uint32_t period : {0x80000000U, 0xFFFFFFFFU}) {
    TTimer timer(nullptr);
    timer.SetInterval(period);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.Interval(), period);
    QTimer* inner = InnerTimer(timer);
    EXPECT_TRUE(inner->isActive());
    EXPECT_EQ(inner->interval(), INT_MAX);
    EXPECT_TRUE(inner->isSingleShot());
  }
}

// A period longer than one wait is a chain of waits; only the end of the chain ticks.
TEST(Timer, ALongPeriodTicksOnceAtTheEndOfItsChainOfWaits) {
  const std::uint32_t previousSlice = TTimer::LongestSlice();
  TTimer::SetLongestSlice(4);
  {
    TTimer timer(nullptr);
    int waits = 0;
    int ticks = 0;
    QObject::connect(InnerTimer(timer), &QTimer::timeout, [&] { ++waits; });
    timer.OnTimer = [&] {
      ++ticks;
      EXPECT_EQ(waits + 1, 3 * ticks);  // 4 + 4 + 1 ms; this wait is counted after the tick
    };
    timer.SetInterval(9);
    timer.SetEnabled(true);
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 2; }));
  }
  TTimer::SetLongestSlice(previousSlice);
}

TEST(Timer, TicksKeepComingInsideAModalLoop) {
  TTimer timer(nullptr);
  int ticksWhileModal = 0;
  QDialog dialog;
  timer.OnTimer = [&] {
    if (dialog.isVisible() && ++ticksWhileModal == 3) dialog.accept();
  };
  timer.SetInterval(5);
  timer.SetEnabled(true);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(ticksWhileModal, 3);
}

// A failing tick shows its box after the tick returned, so the next tick runs behind the box
// and, failing again, stacks a second box on top of the first.
TEST(Timer, FailingTicksKeepTickingAndStackErrorBoxes) {
  TApplication& application = TApplication::Instance();
  const int boxesBefore = application.ErrorBoxesShown();
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    throw std::runtime_error("reload failed");
  };
  int openBoxesSeen = 0;
  ModalWatcher closer([&](QWidget*) {
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++open;
    }
    openBoxesSeen = std::max(openBoxesSeen, open);
    if (open < 2 && timer.Enabled()) return;
    timer.SetEnabled(false);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) box->reject();
    }
  });
  timer.SetInterval(5);
  timer.SetEnabled(true);
  // Every failed tick queued exactly one box; all of them come up and are closed.
  ASSERT_TRUE(WaitUntil([&] {
    return !timer.Enabled() && application.ErrorBoxesShown() == boxesBefore + ticks &&
           QApplication::activeModalWidget() == nullptr;
  }));
  EXPECT_GE(openBoxesSeen, 2);
  EXPECT_GE(ticks, 2);
  EXPECT_GE(application.ErrorBoxesShown(), boxesBefore + 2);
}

}  // namespace
}  // namespace toolkit
