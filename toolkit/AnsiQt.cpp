#include "toolkit/AnsiQt.h"

#include <QByteArrayView>

#include "platform/CodePage.h"

namespace toolkit {

QString ToQString(std::string_view ansi) {
  // Qt's own decoder is the fast path for valid UTF-8; with an explicit length it does not stop
  // at a NUL. Bytes that do not decode go to the platform's decoder, which gives one U+FFFD per
  // bad sequence where Qt's can give one per byte, so that every widget counts characters as
  // the log view does.
  if (platform::ActiveCodePage() == platform::kCodePageUtf8 &&
      QByteArrayView(ansi.data(), static_cast<qsizetype>(ansi.size())).isValidUtf8()) {
    return QString::fromUtf8(ansi.data(), static_cast<qsizetype>(ansi.size()));
  }
  // Decoded straight into the string's own memory: no character takes more units than bytes.
  QString text(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
  const std::size_t units = platform::AnsiToUtf16(ansi, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(units));
  return text;
}

std::string ToAnsi(const QString& text) {
  if (platform::ActiveCodePage() == platform::kCodePageUtf8) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  }
  return platform::Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())));
}

}  // namespace toolkit
