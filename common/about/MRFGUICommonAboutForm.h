#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/about/MRFBaseCommonAboutForm.h"

// The standard string names of a version resource, indexed 0 to 11.
extern const std::array<std::string_view, 12> VersionInfoKeys;

// The about box that fills its caption, icon and labels either from the running executable's
// version information or from four texts its creator gives.
class T_MRFGUICommonAboutForm : public T_MRFBaseCommonAboutForm {
 public:
  explicit T_MRFGUICommonAboutForm(QWidget* owner = nullptr);

  bool UseVersionInfo() const noexcept { return FUseVersionInfo; }
  void SetUseVersionInfo(bool use) { FUseVersionInfo = use; }
  const std::string& CompanyNameText() const noexcept { return FCompanyNameText; }
  void SetCompanyNameText(std::string text) { FCompanyNameText = std::move(text); }
  const std::string& ProductNameText() const noexcept { return FProductNameText; }
  void SetProductNameText(std::string text) { FProductNameText = std::move(text); }
  const std::string& ProductVersionText() const noexcept { return FProductVersionText; }
  void SetProductVersionText(std::string text) { FProductVersionText = std::move(text); }
  const std::string& CopyrightText() const noexcept { return FCopyrightText; }
  void SetCopyrightText(std::string text) { FCopyrightText = std::move(text); }

  // The value of VersionInfoKeys[index] in the first string table of the running executable's
  // version information, without leading and trailing bytes up to 32; `text` stays as it was
  // when there is none. Throws Exception("情報の取得に失敗しました") when the version
  // information has no translation table. Reads the file anew at every call.
  static void GetVersionInfoText(unsigned index, std::string& text);

  void FormShow(QObject* sender) override;

 private:
  bool FUseVersionInfo = false;
  std::string FCompanyNameText;
  std::string FProductNameText;
  std::string FProductVersionText;
  std::string FCopyrightText;
};
