#include "toolkit/core/LongestLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using toolkit::BytePosition;
using toolkit::LineNumber;
using toolkit::LineStartIndex;

constexpr BytePosition kGiB4 = BytePosition{1} << 32;

LineStartIndex Made(const std::vector<BytePosition>& starts) {
  LineStartIndex index;
  for (std::size_t i = 1; i < starts.size(); ++i) index.Append(starts[i]);
  return index;
}

// A text of lines 11, 3 and 1 bytes long is followed by the lines that stand after a change.
// The extent drops only when the lines that went held the longest; otherwise it keeps what it
// had and takes any longer line the change brought.
TEST(LongestLine, ShrinksOnlyWhenTheLongestLineWent) {
  struct Case {
    const char* name;
    std::vector<BytePosition> starts;
    BytePosition end;
    LineNumber firstNew;
    BytePosition goneLength;
    BytePosition expected;
  };
  const Case cases[] = {
      {"truncated inside the longest line", {0}, 4, 0, 15, 4},
      {"the longest line removed", {0, 3}, 4, 0, 11, 3},
      {"short lines replaced by shorter ones", {0, 11, 13}, 14, 1, 3, 11},
      {"short lines replaced by a longer one", {0, 11}, 31, 1, 3, 20},
      {"a line beyond 4 GiB brought in", {0, 11}, 11 + kGiB4, 1, 3, kGiB4},
  };
  for (const Case& c : cases) {
    const LineStartIndex before = Made({0, 11, 14});
    toolkit::LongestLine extent;
    extent.Recompute(before, 15);
    ASSERT_EQ(extent.Length(), 11U);
    const LineStartIndex after = Made(c.starts);
    extent.Replaced(after, c.firstNew, c.goneLength, c.end);
    EXPECT_EQ(extent.Length(), c.expected) << c.name;
  }
}

// Typing lengthens one line: the extent follows it up and never down.
TEST(LongestLine, GrowsWithTheLinesGiven) {
  toolkit::LongestLine extent;
  extent.Recompute(Made({0, 11, 14}), 15);
  extent.Grew(Made({0, 11, 30}), 1, 2, 31);
  EXPECT_EQ(extent.Length(), 19U);
  extent.Grew(Made({0, 2, 4}), 0, 3, 5);
  EXPECT_EQ(extent.Length(), 19U);
}

}  // namespace
