#include "toolkit/core/GapBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "tests/support/AddressSpace.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// With 96 MiB of address space to spare (the sanitizer's runtime needs some of it for itself), a
// replacement of 128 MiB whose bytes fit in the removed ones and the gap succeeds, and one that
// needs more fails and leaves the bytes as they were.
void ReplaceUnderALimit() {
  toolkit::GapBytes bytes(platform::MappedBytes(std::string(128 * kMiB, 'a')));
  const std::string same(128 * kMiB, 'b');
  const std::string beyond(256 * kMiB, 'c');
  testing_support::LimitAddressSpace(rlim_t{96} << 20);
  bytes.Replace(0, 128 * kMiB, same);
  const bool fitted =
      bytes.Size() == 128 * kMiB && bytes.At(0) == 'b' && bytes.At(128 * kMiB - 1) == 'b';
  bool refused = false;
  try {
    bytes.Replace(8, 16, beyond);
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  const bool kept = bytes.Size() == 128 * kMiB && bytes.Copy(0, 32) == std::string(32, 'b');
  std::exit(fitted && refused && kept ? 0 : 1);
}

TEST(GapBytesDeathTest, ReplacementFindsMemoryBeforeChangingAnything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReplaceUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
