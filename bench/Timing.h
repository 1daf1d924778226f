/*
 * Measures elapsed time and keeps samples in seconds under a figure name. A Stopwatch runs from
 * its construction and can be read repeatedly; TheSamples gives every caller the same store to add
 * to and read from.
 */
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  // steady_clock never runs backwards, so setting the system clock does not disturb a reading.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Seconds of every timed sample, by figure name; the summary takes medians and worst cases.
class Samples {
 public:
  void Add(const std::string& name, double seconds) { samples_[name].push_back(seconds); }
  // Median and Worst ask this first, since at() throws for an unknown name.
  bool Has(const std::string& name) const {
    const auto found = samples_.find(name);
    return found != samples_.end() && !found->second.empty();
  }
  double Median(const std::string& name) const;
  double Worst(const std::string& name) const;
  std::size_t Count(const std::string& name) const;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, seconds] : samples_) names.push_back(name);
    return names;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

Samples& TheSamples();

}  // namespace bench
