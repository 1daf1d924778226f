#include "toolkit/OutgoingText.h"

#include "platform/CodePage.h"

namespace toolkit {

QString ToOutgoingText(std::string_view ansi) {
  // Decoded into the string's own memory (no character takes more units than bytes), then the
  // breaks are folded in the same memory in one pass.
  QString text(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
  auto* units = reinterpret_cast<char16_t*>(text.data());
  const std::size_t count = platform::AnsiToUtf16(ansi, units);
  std::size_t out = 0;
  for (std::size_t in = 0; in < count; ++in) {
    const char16_t unit = units[in];
    if (unit == u'\r') {
      units[out++] = u'\n';
      if (in + 1 < count && units[in + 1] == u'\n') ++in;
    } else {
      units[out++] = unit;
    }
  }
  text.truncate(static_cast<qsizetype>(out));
  return text;
}

}  // namespace toolkit
