#include "toolkit/AnsiQt.h"

#include "platform/CodePage.h"

namespace toolkit {

QString ToQString(std::string_view ansi) {
  // The platform's decoder in both code pages: what is painted, what offsets count and what a
  // screen reader or an input method reads then agree on every byte that does not decode.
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
