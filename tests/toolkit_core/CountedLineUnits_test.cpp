#include "toolkit/core/CountedLineUnits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace toolkit {
namespace {

// A text as the widths of its lines, and a count of the lines the units were asked to count.
struct Text {
  std::vector<std::uint32_t> widths;
  LineNumber linesCounted = 0;

  CountedLineUnits MakeUnits() {
    return CountedLineUnits(
        [this](LineNumber first, LineNumber end, std::vector<std::uint32_t>& out) {
          out.insert(out.end(), widths.begin() + first, widths.begin() + end);
          linesCounted += end - first;
        },
        [this] { return static_cast<LineNumber>(widths.size()); });
  }
  std::int64_t Before(LineNumber line) const {
    return std::accumulate(widths.begin(), widths.begin() + line, std::int64_t{0});
  }
  // Walks the lines: the first whose end lies past the offset, else the last.
  LineNumber LineAt(std::int64_t offset) const {
    std::int64_t end = 0;
    for (std::size_t line = 0; line < widths.size(); ++line) {
      end += widths[line];
      if (offset < end) return static_cast<LineNumber>(line);
    }
    return static_cast<LineNumber>(widths.size()) - 1;
  }
};

TEST(CountedLineUnits, CountsOnlyAsFarAsAsked) {
  Text text;
  text.widths.assign(200'000, 81);
  CountedLineUnits units = text.MakeUnits();

  EXPECT_EQ(units.Before(0), 0);
  EXPECT_EQ(text.linesCounted, 0);
  EXPECT_EQ(units.Before(100), 8100);
  EXPECT_EQ(units.Width(7), 81u);
  EXPECT_LT(text.linesCounted, 20'000);
  EXPECT_EQ(units.LineAt(81 * 50'000 + 3), 50'000);
  EXPECT_LT(text.linesCounted, 80'000);

  // A whole replacement drops the count and counts nothing until asked.
  text.widths.assign(150'000, 41);
  units.Changed(0, 200'000, 150'000);
  const LineNumber before = text.linesCounted;
  EXPECT_EQ(units.Counted(), 0);
  EXPECT_EQ(units.Before(0), 0);
  EXPECT_EQ(text.linesCounted, before);
  EXPECT_EQ(units.Total(), 41 * 150'000);
  EXPECT_EQ(units.Counted(), 150'000);

  // A small change inside what is counted is counted at once; the rest is kept.
  text.widths[10] = 5;
  text.widths.insert(text.widths.begin() + 11, 9);
  units.Changed(10, 11, 12);
  EXPECT_EQ(units.Counted(), 150'001);
  EXPECT_EQ(units.Total(), 41 * 149'999 + 5 + 9);
}

// Random changes and questions against sums over the plain list of widths.
TEST(CountedLineUnits, AgreesWithThePlainWidthsOverRandomChanges) {
  std::vector<unsigned> seeds = {1, 2, 3};
  seeds.push_back(std::random_device{}());
  for (const unsigned seed : seeds) {
    std::printf("CountedLineUnits seed %u\n", seed);
    std::mt19937 random(seed);
    Text text;
    text.widths.assign(1 + random() % 40'000, 1);
    for (auto& w : text.widths) w = 1 + random() % 100;
    CountedLineUnits units = text.MakeUnits();
    for (int step = 0; step < 300; ++step) {
      const auto lines = static_cast<LineNumber>(text.widths.size());
      const int kind = static_cast<int>(random() % 8);
      if (kind < 3) {
        // A change: the lines from `first` to an end are replaced; the changed range may start
        // before the first changed line, as a change's line in front is counted again.
        const LineNumber first = static_cast<LineNumber>(random() % lines);
        const LineNumber oldEnd = first + 1 + static_cast<LineNumber>(random() % (lines - first));
        const LineNumber keptBehind = lines - oldEnd;
        LineNumber fresh = 1 + static_cast<LineNumber>(random() % (kind == 0 ? 30'000 : 5));
        if (kind == 2) fresh = std::min<LineNumber>(fresh, oldEnd - first);
        std::vector<std::uint32_t> widths(static_cast<std::size_t>(fresh));
        for (auto& w : widths) w = 1 + random() % 100;
        text.widths.erase(text.widths.begin() + first, text.widths.begin() + oldEnd);
        text.widths.insert(text.widths.begin() + first, widths.begin(), widths.end());
        ASSERT_EQ(static_cast<LineNumber>(text.widths.size()), first + fresh + keptBehind);
        units.Changed(first, oldEnd, first + fresh);
      } else if (kind < 5) {
        const LineNumber line = static_cast<LineNumber>(random() % (lines + 1));
        ASSERT_EQ(units.Before(line), text.Before(line)) << "seed " << seed << " step " << step;
        if (line < lines) {
          ASSERT_EQ(units.Width(line), text.widths[static_cast<std::size_t>(line)]);
        }
      } else if (kind < 7) {
        const std::int64_t total = text.Before(lines);
        const std::int64_t offset = static_cast<std::int64_t>(random() % (total + 10));
        const LineNumber line = units.LineAt(offset);
        const LineNumber expected = text.LineAt(offset);
        ASSERT_EQ(line, expected) << "seed " << seed << " step " << step << " offset " << offset;
      } else {
        ASSERT_EQ(units.Total(), text.Before(lines)) << "seed " << seed << " step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace toolkit
