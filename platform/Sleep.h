#pragma once

#include <cstdint>

namespace platform {

// Blocks the calling thread for the given time.
void Sleep(std::uint32_t milliseconds);

// Tests replace the pause; the program never does. Returns the function that was in place.
using SleepFunction = void (*)(std::uint32_t milliseconds);
SleepFunction SetSleepFunction(SleepFunction function) noexcept;

}  // namespace platform
