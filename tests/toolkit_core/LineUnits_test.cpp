#include "toolkit/core/LineUnits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace toolkit {
namespace {

// Random replacements against a plain list of widths: small edits inside blocks, runs that
// empty blocks or grow one past its split, edits at both ends and whole replacements.
TEST(LineUnits, AgreesWithAPlainListOverRandomReplacements) {
  std::vector<unsigned> seeds = {1, 2, 3, 4};
  seeds.push_back(std::random_device{}());
  for (const unsigned seed : seeds) {
    std::printf("LineUnits seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<std::uint32_t> model;
    LineUnits units;
    for (int step = 0; step < 600; ++step) {
      const int lines = static_cast<int>(model.size());
      const int kind = static_cast<int>(random() % 10);
      int first = lines == 0 ? 0 : static_cast<int>(random() % (lines + 1));
      if (kind == 0) first = lines;  // at the end, as a followed log grows
      int removed = lines == first ? 0 : static_cast<int>(random() % (lines - first + 1));
      if (kind < 6) removed = std::min(removed, static_cast<int>(random() % 3));
      int inserted = static_cast<int>(random() % (kind == 7 ? 1500 : 4));
      std::vector<std::uint32_t> widths(static_cast<std::size_t>(inserted));
      for (auto& w : widths) w = 1 + random() % 120;
      if (kind == 9 && step % 50 == 0) {
        model = widths;
        units.Assign(widths);
      } else {
        units.Replace(first, removed, widths.data(), inserted);
        model.erase(model.begin() + first, model.begin() + first + removed);
        model.insert(model.begin() + first, widths.begin(), widths.end());
      }
      ASSERT_EQ(units.Lines(), static_cast<int>(model.size()))
          << "seed " << seed << " step " << step;
      const std::int64_t total = std::accumulate(model.begin(), model.end(), std::int64_t{0});
      ASSERT_EQ(units.Total(), total) << "seed " << seed << " step " << step;
      for (int probe = 0; probe < 8 && !model.empty(); ++probe) {
        const int line = static_cast<int>(random() % model.size());
        const std::int64_t before =
            std::accumulate(model.begin(), model.begin() + line, std::int64_t{0});
        ASSERT_EQ(units.Before(line), before) << "seed " << seed << " step " << step;
        ASSERT_EQ(units.Width(line), model[static_cast<std::size_t>(line)]);
        // Every offset inside the line, its first and its last unit, finds it.
        ASSERT_EQ(units.LineAt(before), line) << "seed " << seed << " step " << step;
        ASSERT_EQ(units.LineAt(before + model[static_cast<std::size_t>(line)] - 1), line);
      }
      if (!model.empty()) {
        ASSERT_EQ(units.LineAt(total + 5), static_cast<int>(model.size()) - 1);
      }
    }
  }
}

}  // namespace
}  // namespace toolkit
