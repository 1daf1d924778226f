/*
 * Doubles ampersands to escape captions, and strips markers in one pass.
 */
#include "toolkit/Mnemonics.h"

namespace toolkit {

QString EscapeMnemonics(QString text) {
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString WithoutMnemonics(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // Stepping past the marker copies whatever follows, so "&&&" gives "&&".
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

}  // namespace toolkit
