#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace toolkit {

// How far a font moves the pen for each character, in 1/64 pixel (the unit the layouts place
// glyphs in, so that sums of advances are exact), and where the tab stops are. The advances of
// characters met once are kept, so that a pass over a long line costs a lookup a character.
class CharacterAdvances {
 public:
  explicit CharacterAdvances(const QFont& font);

  std::int64_t Of(char32_t character);
  // The first tab stop behind x, x counted from the line's start.
  std::int64_t NextTabStop(std::int64_t x) const { return (x / tabStop_ + 1) * tabStop_; }
  std::int64_t TabStop() const { return tabStop_; }
  // The advances of the ASCII characters, for passes that look them up byte by byte.
  const std::int64_t* Ascii() const { return ascii_; }

 private:
  std::int64_t Measure(char32_t character) const;

  QFontMetricsF metrics_;
  std::int64_t tabStop_ = 64;
  std::int64_t ascii_[128] = {};
  // Characters of the basic plane; -1 where not measured yet.
  std::vector<std::int32_t> basic_;
  std::unordered_map<char32_t, std::int64_t> others_;
};

}  // namespace toolkit
