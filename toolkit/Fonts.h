#pragma once

#include <QColor>
#include <QFont>
#include <string_view>

class QWidget;

namespace toolkit {

// The Japanese system font names the forms ask for resolve to the metric-compatible faces that
// Debian ships (IPAPGothic, IPAGothic). Call once after the QApplication exists.
void InstallFontSubstitutions();

// A font by face name (UTF-8) and character height in pixels.
QFont MakeFont(std::string_view utf8Face, int pixelHeight, bool bold = false);

// Sets the colour the widget draws its text in, for the active and inactive states (the
// disabled state keeps its greyed colour): the palette's Text colour, with which text views
// and edit fields paint their text, and WindowText, with which labels and other widgets do.
// A scroll area (a text view) gets Text only, so that its scroll bars keep their colours.
void SetTextColor(QWidget* widget, const QColor& color);

inline constexpr std::string_view kProportionalGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFixedGothic = "ＭＳ ゴシック";

}  // namespace toolkit
