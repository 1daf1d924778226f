/*
 * Fills the about box each time it is shown. FormShow takes caption and labels either from the
 * executable's version information, one key at a time through GetVersionInfoText, or from the
 * stored texts; in the first case it also replaces the icon. It then calls the base FormShow,
 * which lays out the box by the icon it finds. The setters just store, so a change made while the
 * box is open has no effect until the next showing.
 */
#include "common/about/MRFGUICommonAboutForm.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ProcessPaths.h"
#include "platform/VersionInfo.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/core/Trim.h"

// The index constants below depend on this order: 1 must stay CompanyName and 9 ProductName.
const std::array<std::string_view, 12> VersionInfoKeys = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild",
};

namespace {

constexpr unsigned kCompanyName = 1;
constexpr unsigned kFileVersion = 3;
constexpr unsigned kLegalCopyright = 5;
constexpr unsigned kProductName = 9;

// The suffix is converted to the active code page so that both parts share one encoding when
// ToQString decodes the whole caption.
std::string CaptionFor(const std::string& productName) {
  return productName + platform::Utf8ToAnsi(" のバージョン情報");
}

}  // namespace

T_MRFGUICommonAboutForm::T_MRFGUICommonAboutForm(QWidget* owner) : T_MRFBaseCommonAboutForm(owner) {
  setObjectName(QStringLiteral("_MRFGUICommonAboutForm"));
}

void T_MRFGUICommonAboutForm::GetVersionInfoText(unsigned index, std::string& text) {
  // An index of 12 or more throws std::out_of_range here, before the file is read.
  const std::string_view key = VersionInfoKeys.at(index);
  const std::string fileName = platform::ExecutablePath();
  const std::uint32_t size = platform::GetFileVersionInfoSizeA(fileName);
  // No version information at all is a quiet return, unlike a missing translation table, which
  // throws below.
  if (size == 0) return;
  platform::VersionInfoBuffer buffer(size);
  // A block that could not be read stays zero-filled, and the query below finds nothing in it.
  platform::GetFileVersionInfoA(fileName, 0, buffer);

  // Both start out empty because the first query's result is not tested; the length alone decides.
  const void* value = nullptr;
  std::uint32_t length = 0;
  platform::VerQueryValueA(buffer, "\\VarFileInfo\\Translation", &value, &length);
  // A table too short for its first entry is as good as none.
  if (length < sizeof(std::uint32_t)) {
    throw Exception(platform::Utf8ToAnsi("情報の取得に失敗しました"));
  }
  // The block is little-endian, whatever the host's byte order: the language in the first
  // two bytes, the code page in the next two.
  const auto* entry = static_cast<const unsigned char*>(value);
  // Only the first entry counts. Bytes 11 04 A4 03 give 0x03A40411, so language "0411", code page
  // "03A4" and the block \StringFileInfo\041103A4\.
  const std::uint32_t translation =
      static_cast<std::uint32_t>(entry[0]) | static_cast<std::uint32_t>(entry[1]) << 8 |
      static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
  char language[8];
  char codePage[8];
  std::snprintf(language, sizeof language, "%04X", translation & 0xFFFFu);
  std::snprintf(codePage, sizeof codePage, "%04X", translation >> 16);

  // Each name cut to at most four characters (width 0, precision 4).
  char subBlock[64];
  std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%.4s%.4s\\", language, codePage);
  std::string name = subBlock;
  name += key;
  if (!platform::VerQueryValueA(buffer, name, &value, &length) || length == 0) return;
  const auto* chars = static_cast<const char*>(value);
  // strnlen stops at the first zero byte and never reads past the reported length. The text is
  // copied out because the buffer ends with this call.
  text = toolkit::TrimControlBytes(std::string_view(chars, strnlen(chars, length)));
}

void T_MRFGUICommonAboutForm::FormShow(QObject* sender) {
  if (FUseVersionInfo) {
    // Stays empty when there is no product name, and the caption is then the suffix alone.
    std::string productName;
    GetVersionInfoText(kProductName, productName);
    setWindowTitle(toolkit::ToQString(CaptionFor(productName)));

    // Replaces any picture set earlier. Without an application icon the pixmap is null, and the
    // base step then hides the icon place.
    imgAppIcon->setPixmap(QApplication::windowIcon().pixmap(imgAppIcon->size()));

    // The version label takes FileVersion (index 3), not ProductVersion (index 10).
    const std::pair<QLabel*, unsigned> lookups[] = {{lblProductName, kProductName},
                                                    {lblProductVersion, kFileVersion},
                                                    {lblCompanyName, kCompanyName},
                                                    {lblCopyright, kLegalCopyright}};
    for (const auto& [label, index] : lookups) {
      // Fresh for each label, so a missing entry clears the placeholder instead of repeating the
      // previous label's value.
      std::string value;
      GetVersionInfoText(index, value);
      SetLabelText(label, value);
    }
  } else {
    setWindowTitle(toolkit::ToQString(CaptionFor(FProductNameText)));
    SetLabelText(lblProductName, FProductNameText);
    SetLabelText(lblProductVersion, FProductVersionText);
    SetLabelText(lblCompanyName, FCompanyNameText);
    SetLabelText(lblCopyright, FCopyrightText);
  }
  // Comes last because the base step tests the icon set above.
  T_MRFBaseCommonAboutForm::FormShow(sender);
}
