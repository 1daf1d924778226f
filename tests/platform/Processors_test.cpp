#include "platform/Processors.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedAffinity.h"

namespace {

// A CPU set narrower than the machine (taskset, a container's cpuset) is what counts, not the
// processors the machine has.
TEST(Processors, CountsTheProcessorsTheThreadMayRunOn) {
  for (int count : {1, 2, 3}) {
    SCOPED_TRACE(count);
    testing_support::ScopedAffinity narrowed(count);
    if (narrowed.Original() < count) break;
    EXPECT_EQ(platform::UsableProcessors(), static_cast<unsigned>(count));
  }
}

}  // namespace
