#include "platform/MappedBytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "tests/support/ProcessMemory.h"

namespace {

using platform::MappedBytes;

using testing_support::StatusKib;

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

// A split keeps the front in place and gives the rest its own buffer, which begins at the start
// of the page that held the split; both grow afterwards as any buffer does, and split again.
TEST(MappedBytes, SplitsIntoTwoBuffersThatKeepGrowing) {
  const auto page = static_cast<std::size_t>(getpagesize());
  std::string text(3 * page + 100, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  for (const std::size_t pos :
       {std::size_t{0}, std::size_t{1}, page - 1, page, page + 1, 2 * page + 7, text.size() - 1}) {
    MappedBytes front(text);
    const char* place = front.data();
    MappedBytes tail = front.SplitAt(pos);
    const std::size_t lead = MappedBytes::PageOffset(pos);
    ASSERT_EQ(lead, pos % page);
    EXPECT_EQ(front.data(), place) << pos;
    EXPECT_EQ(std::string_view(front), std::string_view(text).substr(0, pos)) << pos;
    ASSERT_EQ(tail.size(), text.size() - pos + lead) << pos;
    EXPECT_EQ(std::string_view(tail).substr(lead), std::string_view(text).substr(pos)) << pos;

    front.append(std::string(5 * page, 'F'));
    tail.append(std::string(5 * page, 'T'));
    EXPECT_EQ(std::string_view(front), text.substr(0, pos) + std::string(5 * page, 'F')) << pos;
    EXPECT_EQ(std::string_view(tail).substr(lead), text.substr(pos) + std::string(5 * page, 'T'))
        << pos;
    if (pos > 1) {
      MappedBytes middle = front.SplitAt(pos / 2);
      EXPECT_EQ(std::string_view(front), text.substr(0, pos / 2)) << pos;
      EXPECT_EQ(std::string_view(middle).substr(MappedBytes::PageOffset(pos / 2)),
                text.substr(pos / 2, pos - pos / 2) + std::string(5 * page, 'F'))
          << pos;
      front.reserve(64 * page);
      EXPECT_EQ(std::string_view(front), text.substr(0, pos / 2)) << pos;
    }
  }
  // At or past the end there is nothing to move.
  MappedBytes whole("whole");
  EXPECT_TRUE(whole.SplitAt(5).empty());
  EXPECT_EQ(std::string_view(whole), "whole");
}

// The sanitizer's runtime maps memory of its own beside the buffer, which the peak and resident
// figures below count, so they are judged in the ordinary build only.
#if !defined(__SANITIZE_ADDRESS__)

constexpr std::size_t kMarkedSize = std::size_t{256} << 20;

// 256 MiB whose every page holds its number in its first byte.
MappedBytes PageMarked() {
  MappedBytes bytes;
  bytes.resize(kMarkedSize);
  for (std::size_t i = 0; i < kMarkedSize; i += 4096) bytes[i] = static_cast<char>(i >> 12);
  return bytes;
}

// Growing a buffer of 256 MiB to twice that moves its pages: the peak memory does not rise by
// another copy; releasing it gives the pages back. Measured in a child of its own, whose peak
// starts low.
void GrowAndMeasure() {
  constexpr std::size_t kSize = kMarkedSize;
  MappedBytes bytes = PageMarked();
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

// Splitting a buffer of 256 MiB in the middle moves the mapping of the pages behind the split:
// the peak memory does not rise by a copy of them.
void SplitAndMeasure() {
  constexpr std::size_t kSize = kMarkedSize;
  MappedBytes bytes = PageMarked();
  const long before = StatusKib("VmHWM");
  const std::size_t middle = kSize / 2 + 12345;
  MappedBytes tail = bytes.SplitAt(middle);
  const std::size_t lead = MappedBytes::PageOffset(middle);
  bool same = bytes.size() == middle && tail.size() == kSize - middle + lead;
  for (std::size_t i = 0; i < middle; i += 4096)
    same = same && bytes[i] == static_cast<char>(i >> 12);
  for (std::size_t i = (middle / 4096 + 1) * 4096; i < kSize; i += 4096)
    same = same && tail[i - middle + lead] == static_cast<char>(i >> 12);
  const long after = StatusKib("VmHWM");
  std::exit(same && after - before < 32 * 1024 ? 0 : 1);
}

TEST(MappedBytesDeathTest, SplitsWithoutASecondCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SplitAndMeasure(), testing::ExitedWithCode(0), "");
}

TEST(MappedBytesDeathTest, GrowsWithoutASecondCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowAndMeasure(), testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
