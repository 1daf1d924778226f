#include "toolkit/Fonts.h"

#include <QAbstractScrollArea>
#include <QPalette>
#include <QWidget>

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

void SetTextColor(QWidget* widget, const QColor& color) {
  // A scroll area draws its text with Text only; its WindowText would colour the arrows of its
  // scroll bars too.
  const bool scrollArea = qobject_cast<QAbstractScrollArea*>(widget) != nullptr;
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, color);
    if (!scrollArea) palette.setColor(group, QPalette::WindowText, color);
  }
  widget->setPalette(palette);
}

}  // namespace toolkit
