#include "toolkit/core/GapBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "tests/support/AddressSpace.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// With 1 MiB of address space to spare, a replacement whose bytes fit in the removed ones and
// the gap succeeds, and one that needs more fails and leaves the bytes as they were.
void ReplaceUnderALimit() {
  toolkit::GapBytes bytes(platform::MappedBytes(std::string(16 * kMiB, 'a')));
  const std::string same(16 * kMiB, 'b');
  const std::string beyond(64 * kMiB, 'c');
  testing_support::LimitAddressSpace(rlim_t{1} << 20);
  bytes.Replace(0, 16 * kMiB, same);
  const bool fitted =
      bytes.Size() == 16 * kMiB && bytes.At(0) == 'b' && bytes.At(16 * kMiB - 1) == 'b';
  bool refused = false;
  try {
    bytes.Replace(8, 16, beyond);
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  const bool kept = bytes.Size() == 16 * kMiB && bytes.Copy(0, 32) == std::string(32, 'b');
  std::exit(fitted && refused && kept ? 0 : 1);
}

TEST(GapBytesDeathTest, ReplacementFindsMemoryBeforeChangingAnything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReplaceUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
