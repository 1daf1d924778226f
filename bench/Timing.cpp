/*
 * Reduces the samples of a name to a median, a worst case or a count, each 0 when there are none,
 * and owns the one store that TheSamples returns.
 */
#include "bench/Timing.h"

#include <algorithm>

namespace bench {

double Samples::Median(const std::string& name) const {
  if (!Has(name)) return 0;
  // Sorting a copy keeps the recorded order. For 4, 1, 3, 2 the median is (2 + 3) / 2 = 2.5.
  std::vector<double> values = samples_.at(name);
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Samples::Worst(const std::string& name) const {
  if (!Has(name)) return 0;
  const std::vector<double>& values = samples_.at(name);
  return *std::max_element(values.begin(), values.end());
}

std::size_t Samples::Count(const std::string& name) const {
  return Has(name) ? samples_.at(name).size() : 0;
}

Samples& TheSamples() {
  static Samples samples;
  return samples;
}

}  // namespace bench
