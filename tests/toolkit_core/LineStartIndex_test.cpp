/*
 * Checks an index of line starts against a plain vector of 64-bit starts that goes through the
 * same operations. Made fills an index from such a vector, Model applies a replacement to the
 * vector, and ExpectSame compares line count, starts, position look-up and longest line. Fixed
 * cases put starts around multiples of 2^32, where the upper half of a start changes; a random
 * driver then mixes appends, drops, resets and edits over several block sizes. Both sides have to
 * get the same arguments in the same order, since each comparison rests on the state that earlier
 * steps left.
 */
#include "toolkit/core/LineStartIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RandomLogDriver.h"

namespace {

using toolkit::BytePosition;
using toolkit::LineNumber;
using toolkit::LineStartIndex;

// The first position that no longer fits 32 bits. The one is a BytePosition before the shift,
// because shifting a 32-bit int by 32 is undefined.
constexpr BytePosition kGiB4 = BytePosition{1} << 32;

// The index as a plain list of 64-bit starts.
struct Model {
  // Even an empty text has one line, at 0, so the list starts with one entry and back() is valid.
  std::vector<BytePosition> starts{0};

  void Replace(LineNumber first, LineNumber last, const std::vector<BytePosition>& fresh,
               std::int64_t delta) {
    // The move comes before the erase because `last` counts lines in the old numbering.
    for (auto i = static_cast<std::size_t>(last); i < starts.size(); ++i) {
      // Summed as signed 64-bit numbers, so that a negative delta moves a start down.
      starts[i] = static_cast<BytePosition>(static_cast<std::int64_t>(starts[i]) + delta);
    }
    starts.erase(starts.begin() + first, starts.begin() + last);
    // After the erase, `first` is where the lines behind now begin, so the fresh ones land in
    // front of them.
    starts.insert(starts.begin() + first, fresh.begin(), fresh.end());
  }
};

LineStartIndex Made(const std::vector<BytePosition>& starts,
                    std::uint32_t blockLines = LineStartIndex::kBlockLines) {
  LineStartIndex index(blockLines);
  for (std::size_t i = 1; i < starts.size(); ++i) index.Append(starts[i]);
  return index;
}

// Every start, and the positions around each, against the list; `end` is the text's size.
void ExpectSame(const LineStartIndex& index, const std::vector<BytePosition>& starts,
                BytePosition end, const std::string& name) {
  // A failed ASSERT leaves only this helper, not the test that called it; a caller that must not
  // go on has to ask HasFatalFailure.
  ASSERT_EQ(index.Count(), static_cast<LineNumber>(starts.size())) << name;
  BytePosition longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const auto line = static_cast<LineNumber>(i);
    ASSERT_EQ(index.Start(line), starts[i]) << name << " line " << i;
    // The last line has no start behind it, so the text's end closes it.
    const BytePosition next = i + 1 < starts.size() ? starts[i + 1] : end;
    longest = std::max(longest, next - starts[i]);
    // First, second, last and middle byte: a line from 10 to 4000 is probed at 10, 11, 3999 and
    // 2005.
    for (const BytePosition at :
         {starts[i], starts[i] + 1, next - 1, starts[i] + (next - starts[i]) / 2}) {
      // In a line of one byte the second probe is already in the next line, and in an empty last
      // line next - 1 falls before the start. At or past the end of the last line a probe stays
      // in, as the look-up has to answer with that line.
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
  // In the wrapping case the start grows by 6 from 2^32 - 4 to 2^32 + 2 while its low 32 bits fall
  // from 4294967292 to 2, so comparing low parts alone would misorder the lines.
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
  // Past the last start by more than a high part; the last line takes it.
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
  // A signed copy, because the shrinking cases negate it.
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
    // Comes after the index's Append, since both take the new start from back() and this changes
    // it.
    model.starts.push_back(model.starts.back() + 3);
    ExpectSame(index, model.starts, model.starts.back() + 7, c.name + ", appended");
  }
}

TEST(LineStartIndex, DropsLinesAtAndAroundTransitions) {
  const std::vector<BytePosition> starts{0, 10, kGiB4 + 1, kGiB4 + 2, 3 * kGiB4, 3 * kGiB4 + 5};
  // Six lines, so the loop also asks to keep none and one more than there are.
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
    // With keep 2 the last start is 10 and the new one 11, in high part 0, although the first
    // dropped line was in high part 1. The look-up has to agree with Start about that.
    EXPECT_EQ(index.LineAt(left.back() + 1), index.Count() - 1) << keep;
  }
}

// Random operations on an index of small blocks and on the plain list, compared after each:
// edits at block edges, blocks split, emptied and merged, lines beyond 4 GiB.
class LineStartIndexRandom {
 public:
  LineStartIndexRandom(unsigned seed, std::uint32_t blockLines)
      : random_(seed), index_(blockLines) {}

  // Makes one random operation on both sides, then compares them. Out of 100 draws about 25
  // append, 7 drop, 2 clear, 1 resets, 5 reserve and 60 edit, so the text keeps growing between
  // the rare returns to one line.
  void Step(const std::string& name) {
    const int what = Pick(0, 99);
    if (what < 25) {
      const int lines = Pick(1, 12);
      for (int i = 0; i < lines; ++i) {
        model_.starts.push_back(model_.starts.back() + Gap());
        index_.Append(model_.starts.back());
      }
    } else if (what < 32) {
      const LineNumber keep = Pick(0, Count() + 1);
      index_.DropFrom(keep);
      model_.starts.resize(static_cast<std::size_t>(std::clamp<LineNumber>(keep, 1, Count())));
    } else if (what < 34) {
      index_.Clear();
      model_.starts.assign(1, 0);
    } else if (what < 35) {
      // Whatever number Reset gets, one line at 0 is expected afterwards.
      index_.Reset(Pick(0, 50));
      model_.starts.assign(1, 0);
    } else if (what < 40) {
      // The model is left alone here: reserving must not change what the index holds.
      index_.Reserve(Count() + Pick(0, 40));
    } else {
      Edit();
    }
    // An end equal to the last start makes the last line empty.
    const BytePosition end = model_.starts.back() + Pick(0, 3);
    ExpectSame(index_, model_.starts, end, name);
    // A fatal failure in ExpectSame returned only from there; the range check below would run on
    // lists known to differ.
    if (testing::Test::HasFatalFailure()) return;
    // Equal bounds are allowed and stand for no lines, for which the model's answer is 0.
    const LineNumber first = Pick(0, Count());
    const LineNumber last = Pick(first, Count());
    EXPECT_EQ(index_.Longest(first, last, end), ModelLongest(first, last, end))
        << name << " lines " << first << " to " << last;
  }

 private:
  LineNumber Count() const { return static_cast<LineNumber>(model_.starts.size()); }
  // Both bounds can be drawn, and from <= to must hold for the distribution.
  LineNumber Pick(LineNumber from, LineNumber to) {
    return std::uniform_int_distribution<LineNumber>(from, to)(random_);
  }
  // Mostly short lines; now and then one that crosses 2^32 or is longer than 4 GiB.
  BytePosition Gap() {
    // Three kinds in thirty are huge. The smallest gap is 1, so starts built from gaps strictly
    // increase.
    const int kind = static_cast<int>(Pick(0, 29));
    if (kind == 0) return kGiB4 + static_cast<BytePosition>(Pick(-3, 3));
    if (kind == 1) return 3 * kGiB4 + static_cast<BytePosition>(Pick(0, 9));
    if (kind == 2) return kGiB4 / 2 + static_cast<BytePosition>(Pick(0, 9));
    return static_cast<BytePosition>(Pick(1, 60));
  }
  // Lines [first, last) replaced by some at random places after line first - 1; the line at
  // `last` lands somewhere behind them, which sets how far the lines behind move.
  void Edit() {
    const LineNumber first = Pick(1, Count());
    // Mostly within a block or two; now and then across many.
    const LineNumber last =
        std::min(Count(), first + (Pick(0, 9) == 0 ? Pick(0, Count()) : Pick(0, 3)));
    const BytePosition front = model_.starts[static_cast<std::size_t>(first - 1)];
    const LineNumber freshCount = Pick(0, 9) == 0 ? Pick(0, 40) : Pick(0, 2);
    std::vector<BytePosition> fresh;
    BytePosition at = front;
    for (LineNumber i = 0; i < freshCount; ++i) fresh.push_back(at += Gap());
    const BytePosition landing = at + Gap();
    // When the edit reaches the last line no start is left to move, so a random delta must have no
    // effect.
    std::int64_t delta = static_cast<std::int64_t>(Pick(-1000, 1000));
    if (last < Count()) {
      // If line `last` stood at 100 and is to land at 70, the lines behind move by -30. As landing
      // is above the last fresh start, the order holds.
      delta = static_cast<std::int64_t>(landing) -
              static_cast<std::int64_t>(model_.starts[static_cast<std::size_t>(last)]);
    }
    index_.Replace(first, last, fresh, delta);
    model_.Replace(first, last, fresh, delta);
  }
  BytePosition ModelLongest(LineNumber first, LineNumber last, BytePosition end) const {
    BytePosition longest = 0;
    for (LineNumber line = first; line < last; ++line) {
      const auto i = static_cast<std::size_t>(line);
      const BytePosition next = i + 1 < model_.starts.size() ? model_.starts[i + 1] : end;
      longest = std::max(longest, next - model_.starts[i]);
    }
    return longest;
  }

  std::mt19937_64 random_;
  LineStartIndex index_;
  Model model_;
};

TEST(LineStartIndex, RandomEditsMatchAPlainListOfStarts) {
  for (const unsigned seed : testing_support::SeedsToRun({1, 2, 3}, 5)) {
    // Blocks this small let edits of a few lines cross block edges often.
    for (const std::uint32_t blockLines : {1u, 2u, 4u, 16u}) {
      LineStartIndexRandom run(seed, blockLines);
      for (int step = 0; step < 600; ++step) {
        run.Step("seed " + std::to_string(seed) + ", blocks of " + std::to_string(blockLines) +
                 ", step " + std::to_string(step));
        // Counts EXPECT failures as well, so the run ends at the first step that differs instead
        // of reporting its consequences.
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
