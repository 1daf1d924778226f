/*
 * Collects rows with a verdict each and prints them as an aligned table, in the order they were
 * added. Judge turns a value and its limit into a verdict and hands the row to Add. AnyMissing
 * tells a run with gaps from one that was merely slow, and Duration and Times format numbers for
 * the cells.
 */
#include "bench/Summary.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "MET";
    case Verdict::kMissed:
      return "MISSED";
    case Verdict::kMissing:
      return "MISSING";
    case Verdict::kSkipped:
      return "skipped";
    case Verdict::kInfo:
      return "-";
  }
  return "?";
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void Summary::Add(std::string target, std::string figure, std::string ratio, Verdict verdict) {
  rows_.push_back({std::move(target), std::move(figure), std::move(ratio), verdict});
}

void Summary::Judge(std::string target, std::string figure, std::string ratio, bool measured,
                    double value, double limit) {
  // Without a measurement the figure and ratio passed in are dropped, so callers may build them
  // from placeholder values.
  if (!measured) {
    Add(std::move(target), "not measured", "", Verdict::kMissing);
    return;
  }
  // The limit itself passes: 2.0 against 2.0 is met. A NaN compares false and is missed.
  Add(std::move(target), std::move(figure), std::move(ratio),
      value <= limit ? Verdict::kMet : Verdict::kMissed);
}

void Summary::Print() const {
  // The starting widths are the lengths of the headings, so an empty table still lines up.
  std::size_t targetWidth = 6;
  std::size_t figureWidth = 6;
  std::size_t ratioWidth = 5;
  for (const Row& row : rows_) {
    targetWidth = std::max(targetWidth, row.target.size());
    figureWidth = std::max(figureWidth, row.figure.size());
    ratioWidth = std::max(ratioWidth, row.ratio.size());
  }
  const auto line = [&](const std::string& target, const std::string& figure,
                        const std::string& ratio, const char* verdict) {
    std::printf("%-*s | %-*s | %-*s | %s\n", static_cast<int>(targetWidth), target.c_str(),
                static_cast<int>(figureWidth), figure.c_str(), static_cast<int>(ratioWidth),
                ratio.c_str(), verdict);
  };
  line("target", "figure", "ratio", "verdict");
  line(std::string(targetWidth, '-'), std::string(figureWidth, '-'), std::string(ratioWidth, '-'),
       "-------");
  for (const Row& row : rows_) line(row.target, row.figure, row.ratio, VerdictName(row.verdict));
}

bool Summary::AnyMissing() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const Row& row) { return row.verdict == Verdict::kMissing; });
}

// Unit and decimals follow the size: 0.25 gives "250 ms", 0.0123 "12.3 ms", 0.00045 "0.45 ms" and
// 0.00005 "50.0 us".
std::string Duration(double seconds) {
  if (seconds >= 1) return Format("%.2f s", seconds);
  if (seconds >= 0.1) return Format("%.0f ms", seconds * 1e3);
  if (seconds >= 0.001) return Format("%.1f ms", seconds * 1e3);
  if (seconds >= 1e-4) return Format("%.2f ms", seconds * 1e3);
  return Format("%.1f us", seconds * 1e6);
}

std::string Times(double ratio) { return Format("%.2fx", ratio); }

}  // namespace bench
