#pragma once

#include <QFont>
#include <string_view>

namespace toolkit {

// The Japanese system font names the forms ask for resolve to the metric-compatible faces that
// Debian ships (IPAPGothic, IPAGothic). Call once after the QApplication exists.
void InstallFontSubstitutions();

// A font by face name (UTF-8) and character height in pixels.
QFont MakeFont(std::string_view utf8Face, int pixelHeight, bool bold = false);

inline constexpr std::string_view kProportionalGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFixedGothic = "ＭＳ ゴシック";

}  // namespace toolkit
