/*
 * Checks that platform::Sleep goes through a replaceable function and that the real pause lasts
 * its full time when signals interrupt it.
 */
#include "platform/Sleep.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>

namespace {

std::uint32_t recorded = 0;
void RecordPause(std::uint32_t milliseconds) { recorded += milliseconds; }

TEST(Sleep, ReplacedPauseIsCalledAndRestored) {
  recorded = 0;
  const platform::SleepFunction original = platform::SetSleepFunction(&RecordPause);
  platform::Sleep(500);
  platform::Sleep(7);
  EXPECT_EQ(recorded, 507u);
  // Setting a function returns the one it replaces, so this both restores the original and proves
  // the recorder was installed.
  EXPECT_EQ(platform::SetSleepFunction(original), &RecordPause);
  platform::Sleep(1);
  EXPECT_EQ(recorded, 507u);
}

void IgnoreAlarm(int) {}

// A signal that interrupts the pause must not cut it short.
TEST(Sleep, SignalDoesNotShortenThePause) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = &IgnoreAlarm;  // no SA_RESTART: nanosleep returns EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{};
  // Fires every 10 ms, so an 80 ms pause is interrupted several times, not once.
  timer.it_value.tv_usec = 10'000;
  timer.it_interval.tv_usec = 10'000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  platform::Sleep(80);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // The timer stops before the old handler returns: SIGALRM's default action would end the test
  // program.
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(elapsed, std::chrono::milliseconds(80));
}

}  // namespace
