#pragma once

#include <string>
#include <vector>

namespace bench {

enum class Verdict { kMet, kMissed, kMissing, kSkipped, kInfo };

// The closing table: one row per target, with the figure, the ratio it is judged by and the
// verdict.
class Summary {
 public:
  void Add(std::string target, std::string figure, std::string ratio, Verdict verdict);
  // A row judged by value <= limit; a value that was not measured is missing.
  void Judge(std::string target, std::string figure, std::string ratio, bool measured, double value,
             double limit);
  void Print() const;
  bool AnyMissing() const;

 private:
  struct Row {
    std::string target;
    std::string figure;
    std::string ratio;
    Verdict verdict;
  };
  std::vector<Row> rows_;
};

// "12.3 ms", "1.23 s", "4.5 µs".
std::string Duration(double seconds);
// "1.23x".
std::string Times(double ratio);

}  // namespace bench
