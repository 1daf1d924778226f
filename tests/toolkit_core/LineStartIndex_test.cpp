#include "toolkit/core/LineStartIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using toolkit::BytePosition;
using toolkit::LineNumber;
using toolkit::LineStartIndex;

constexpr BytePosition kGiB4 = BytePosition{1} << 32;

// The index as a plain list of 64-bit starts.
struct Model {
  std::vector<BytePosition> starts{0};

  void Replace(LineNumber first, LineNumber last, const std::vector<BytePosition>& fresh,
               std::int64_t delta) {
    for (auto i = static_cast<std::size_t>(last); i < starts.size(); ++i) {
      starts[i] = static_cast<BytePosition>(static_cast<std::int64_t>(starts[i]) + delta);
    }
    starts.erase(starts.begin() + first, starts.begin() + last);
    starts.insert(starts.begin() + first, fresh.begin(), fresh.end());
  }
};

LineStartIndex Made(const std::vector<BytePosition>& starts) {
  LineStartIndex index;
  for (std::size_t i = 1; i < starts.size(); ++i) index.Append(starts[i]);
  return index;
}

// Every start, and the positions around each, against the list; `end` is the text's size.
void ExpectSame(const LineStartIndex& index, const std::vector<BytePosition>& starts,
                BytePosition end, const std::string& name) {
  ASSERT_EQ(index.Count(), static_cast<LineNumber>(starts.size())) << name;
  BytePosition longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const auto line = static_cast<LineNumber>(i);
    ASSERT_EQ(index.Start(line), starts[i]) << name << " line " << i;
    const BytePosition next = i + 1 < starts.size() ? starts[i + 1] : end;
    longest = std::max(longest, next - starts[i]);
    for (const BytePosition at :
         {starts[i], starts[i] + 1, next - 1, starts[i] + (next - starts[i]) / 2}) {
      if (at < starts[i] || (at >= next && i + 1 < starts.size())) continue;
      ASSERT_EQ(index.LineAt(at), line) << name << " position " << at;
    }
  }
  EXPECT_EQ(index.Longest(0, index.Count(), end), longest) << name;
}

TEST(LineStartIndex, HoldsStartsBeyondFourGibibytes) {
  struct Case {
    std::string name;
    std::vector<BytePosition> starts;
    BytePosition end;
  };
  const Case cases[] = {
      {"below 2^32", {0, 10, 4000}, 5000},
      {"a start at 2^32 exactly", {0, kGiB4 - 1, kGiB4, kGiB4 + 1}, kGiB4 + 2},
      // The line of 5 * 4 GiB leaves four high parts with no line start at all.
      {"a line longer than 4 GiB", {0, 100, 100 + 5 * kGiB4, 200 + 5 * kGiB4}, 300 + 5 * kGiB4},
      {"a first line longer than 4 GiB", {0, 3 * kGiB4 + 7}, 3 * kGiB4 + 9},
      {"the low part wraps from high to low",
       {0, kGiB4 - 4, kGiB4 + 2, 2 * kGiB4 - 1, 2 * kGiB4 + 3, 2 * kGiB4 + 5},
       9 * kGiB4},
  };
  for (const Case& c : cases) ExpectSame(Made(c.starts), c.starts, c.end, c.name);

  // Positions in a high part that holds no start belong to the line that spans it.
  const LineStartIndex index = Made({0, 100, 100 + 5 * kGiB4, 200 + 5 * kGiB4});
  EXPECT_EQ(index.LineAt(2 * kGiB4), 1);
  EXPECT_EQ(index.LineAt(4 * kGiB4 + 50), 1);
  EXPECT_EQ(index.LineAt(5 * kGiB4 + 99), 1);
  EXPECT_EQ(index.LineAt(5 * kGiB4 + 100), 2);
  EXPECT_EQ(index.LineAt(7 * kGiB4), 3);
  EXPECT_EQ(index.LineAt(50), 0);
}

TEST(LineStartIndex, EditsMoveTheStartsBehindAcrossTwoToTheThirtyTwo) {
  struct Case {
    std::string name;
    std::vector<BytePosition> starts;
    LineNumber first;
    LineNumber last;
    std::vector<BytePosition> fresh;
    std::int64_t delta;
  };
  const auto big = static_cast<std::int64_t>(kGiB4);
  const Case cases[] = {
      {"a growth carries starts over 2^32",
       {0, 10, kGiB4 - 20, kGiB4 - 5, kGiB4 + 30},
       1,
       1,
       {5},
       40},
      {"a shrink brings starts under 2^32",
       {0, 10, kGiB4 + 1, kGiB4 + 30, 2 * kGiB4 + 1},
       2,
       2,
       {},
       -40},
      {"lines replaced before a transition",
       {0, 10, 20, kGiB4 + 5, kGiB4 + 6},
       1,
       3,
       {12, 14, 16},
       0},
      {"lines removed across a transition",
       {0, 10, kGiB4 - 1, kGiB4 + 5, 3 * kGiB4},
       1,
       4,
       {11},
       -big},
      {"a growth of more than 4 GiB", {0, 10, 20, 30}, 2, 2, {15}, 3 * big + 1},
      {"a shrink of more than 4 GiB", {0, 10, 5 * kGiB4 + 20, 5 * kGiB4 + 29}, 2, 2, {}, -5 * big},
      {"nothing moves", {0, kGiB4, 2 * kGiB4}, 1, 1, {}, 0},
      {"the last lines replaced", {0, kGiB4 - 2, kGiB4 + 2}, 1, 3, {kGiB4 - 1, kGiB4 + 1}, 0},
  };
  for (const Case& c : cases) {
    LineStartIndex index = Made(c.starts);
    Model model{c.starts};
    index.Replace(c.first, c.last, c.fresh, c.delta);
    model.Replace(c.first, c.last, c.fresh, c.delta);
    // The model's list is the expectation; check it is ordered, as a text's starts are.
    ASSERT_TRUE(std::is_sorted(model.starts.begin(), model.starts.end())) << c.name;
    ExpectSame(index, model.starts, model.starts.back() + 7, c.name);
    // Appending goes on from the moved starts.
    index.Append(model.starts.back() + 3);
    model.starts.push_back(model.starts.back() + 3);
    ExpectSame(index, model.starts, model.starts.back() + 7, c.name + ", appended");
  }
}

TEST(LineStartIndex, DropsLinesAtAndAroundTransitions) {
  const std::vector<BytePosition> starts{0, 10, kGiB4 + 1, kGiB4 + 2, 3 * kGiB4, 3 * kGiB4 + 5};
  for (LineNumber keep = 0; keep <= 7; ++keep) {
    LineStartIndex index = Made(starts);
    index.DropFrom(keep);
    const auto kept = static_cast<std::size_t>(std::clamp<LineNumber>(keep, 1, 6));
    const std::vector<BytePosition> left(starts.begin(),
                                         starts.begin() + static_cast<std::ptrdiff_t>(kept));
    ExpectSame(index, left, left.back() + 1, "keep " + std::to_string(keep));
    // A start appended after the drop has its own high part, not the one of a dropped line.
    index.Append(left.back() + 1);
    EXPECT_EQ(index.Start(index.Count() - 1), left.back() + 1) << keep;
    EXPECT_EQ(index.LineAt(left.back() + 1), index.Count() - 1) << keep;
  }
}

}  // namespace
