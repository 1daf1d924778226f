/*
 * Measures characters with Qt's font metrics and caches the results: ASCII in the constructor, the
 * rest on first request, in a flat table below 0x10000 and a map above it.
 */
#include "toolkit/CharacterAdvances.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

std::int64_t ToUnits(qreal pixels) { return std::llround(pixels * 64); }

}  // namespace

CharacterAdvances::CharacterAdvances(const QFont& font) : metrics_(font), basic_(0x10000, -1) {
  // Kept at 1 or more because NextTabStop divides by it; a space 7.5 pixels wide gives 60 pixels,
  // so 3840 units.
  tabStop_ = std::max<std::int64_t>(1, ToUnits(8 * metrics_.horizontalAdvance(QLatin1Char(' '))));
  for (char32_t c = 0; c < 128; ++c) ascii_[c] = Measure(c);
}

std::int64_t CharacterAdvances::Of(char32_t character) {
  if (character < 128) return ascii_[character];
  if (character < 0x10000) {
    std::int32_t& slot = basic_[character];
    // A zero advance counts as measured; only a negative slot is filled.
    if (slot < 0) slot = static_cast<std::int32_t>(Measure(character));
    return slot;
  }
  const auto found = others_.find(character);
  if (found != others_.end()) return found->second;
  return others_.emplace(character, Measure(character)).first->second;
}

std::int64_t CharacterAdvances::Measure(char32_t character) const {
  // A single character measures without shaping; marks that join the one before take no room.
  if (character < 0x10000) {
    return ToUnits(metrics_.horizontalAdvance(QChar(static_cast<char16_t>(character))));
  }
  // Above 0xFFFF a character takes two UTF-16 units, which one QChar cannot hold.
  const char32_t units[] = {character};
  return ToUnits(metrics_.horizontalAdvance(QString::fromUcs4(units, 1)));
}

}  // namespace toolkit
