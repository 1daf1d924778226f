#include "platform/MappedBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

using platform::MappedBytes;

// A figure of the process's memory, in KiB: VmHWM (the peak so far) or VmRSS.
[[maybe_unused]] long StatusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == name + ":") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

TEST(MappedBytes, GrowsKeepingItsBytes) {
  MappedBytes bytes("head");
  for (int i = 0; i < 20; ++i)
    bytes.append(std::string(std::size_t{1} << i, static_cast<char>('a' + i)));
  ASSERT_EQ(bytes.size(), 4 + (std::size_t{1} << 20) - 1);
  EXPECT_EQ(std::string_view(bytes).substr(0, 6), "headab");
  EXPECT_EQ(bytes[bytes.size() - 1], 't');
  bytes.reserve(std::size_t{64} << 20);
  EXPECT_EQ(std::string_view(bytes).substr(0, 5), "heada");
  EXPECT_GE(bytes.capacity(), std::size_t{64} << 20);

  MappedBytes moved(std::move(bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(moved[0], 'h');
  bytes = std::move(moved);
  EXPECT_EQ(bytes[1], 'e');
}

TEST(MappedBytes, RefusesWhatNoMemoryHoldsAndKeepsItsBytes) {
  MappedBytes bytes("kept");
  EXPECT_THROW(bytes.reserve(std::size_t{1} << 62), std::bad_alloc);
  EXPECT_EQ(std::string_view(bytes), "kept");
}

// The sanitizer's runtime maps memory of its own beside the buffer, which the peak and resident
// figures below count, so they are judged in the ordinary build only.
#if !defined(__SANITIZE_ADDRESS__)

// Growing a buffer of 256 MiB to twice that moves its pages: the peak memory does not rise by
// another copy; releasing it gives the pages back. Measured in a child of its own, whose peak
// starts low.
void GrowAndMeasure() {
  constexpr std::size_t kSize = std::size_t{256} << 20;
  MappedBytes bytes;
  bytes.resize(kSize);
  for (std::size_t i = 0; i < kSize; i += 4096) bytes[i] = static_cast<char>(i >> 12);
  const long before = StatusKib("VmHWM");
  bytes.reserve(2 * kSize);
  bytes.resize(kSize + 1);
  bool same = true;
  for (std::size_t i = 0; i < kSize; i += 4096)
    same = same && bytes[i] == static_cast<char>(i >> 12);
  const long after = StatusKib("VmHWM");
  // Released memory keeps its place but no longer its pages.
  const long resident = StatusKib("VmRSS");
  const char* place = bytes.data();
  bytes.release();
  const bool released = resident - StatusKib("VmRSS") > 200 * 1024 && bytes.data() == place &&
                        bytes.empty() && bytes.capacity() >= 2 * kSize;
  std::exit(same && released && after - before < 32 * 1024 ? 0 : 1);
}

TEST(MappedBytesDeathTest, GrowsWithoutASecondCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowAndMeasure(), testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
