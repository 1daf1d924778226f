#pragma once

#include <functional>

namespace testing_support {

// The one bound every wait in the tests shares: long enough for the sanitizer build on a
// loaded two-core machine, short enough that a hang still ends the run.
constexpr int kWaitBoundMs = 30000;

// Processes Qt events until the condition holds; false when it did not within the bound.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace testing_support
