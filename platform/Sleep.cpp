#include "platform/Sleep.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

void SystemSleep(std::uint32_t milliseconds) {
  timespec remaining{static_cast<std::time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1'000'000L};
  // A signal cuts the pause short; the rest of it is slept afterwards.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

SleepFunction currentSleep = &SystemSleep;

}  // namespace

void Sleep(std::uint32_t milliseconds) { currentSleep(milliseconds); }

SleepFunction SetSleepFunction(SleepFunction function) noexcept {
  const SleepFunction previous = currentSleep;
  currentSleep = function != nullptr ? function : &SystemSleep;
  return previous;
}

}  // namespace platform
