/*
 * Turns the address into UTF-16, whose units match QChar in size, and parses it tolerantly, so
 * that a stray space or percent sign is mended.
 */
#include "platform/desktop/OpenUrl.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/CodePage.h"

namespace platform {

void OpenUrl(const std::string& url) {
  const std::u16string text = AnsiToUtf16(url);
  const QString address(reinterpret_cast<const QChar*>(text.data()),
                        static_cast<qsizetype>(text.size()));
  static_cast<void>(QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)));
}

}  // namespace platform
