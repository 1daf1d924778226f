#include "toolkit/Fonts.h"

#include "toolkit/AnsiQt.h"

namespace toolkit {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(Utf8(kProportionalGothic), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(Utf8(kFixedGothic), QStringLiteral("IPAGothic"));
}

QFont MakeFont(std::string_view utf8Face, int pixelHeight, bool bold) {
  QFont font(Utf8(utf8Face));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  if (utf8Face == kFixedGothic) {
    // Where the substitute face is missing, the fallback must still keep columns aligned.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  return font;
}

}  // namespace toolkit
