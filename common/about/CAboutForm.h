#pragma once

#include <QObject>
#include <QPixmap>
#include <string>

#include "toolkit/core/StringList.h"

// The about-box component a form carries: its properties say where the about box takes its
// texts from, which picture and appendix it shows and which pages its two link buttons open.
// Execute shows a fresh about box with them.
class TCAboutForm : public QObject {
 public:
  explicit TCAboutForm(QObject* owner);
  ~TCAboutForm() override;

  // The picture for the icon place; used only when UseVersionInfoFromFile is false. Writing
  // copies the given picture.
  const QPixmap& Picture() const noexcept { return FPicture; }
  void SetPicture(const QPixmap& picture) { FPicture = picture; }

  // Texts for the caption and labels (active code page); used only when UseVersionInfoFromFile
  // is false.
  const std::string& ProductName() const noexcept { return FProductName; }
  void SetProductName(std::string text) { FProductName = std::move(text); }
  const std::string& ProductVersion() const noexcept { return FProductVersion; }
  void SetProductVersion(std::string text) { FProductVersion = std::move(text); }
  const std::string& CompanyName() const noexcept { return FCompanyName; }
  void SetCompanyName(std::string text) { FCompanyName = std::move(text); }
  const std::string& Copyright() const noexcept { return FCopyright; }
  void SetCopyright(std::string text) { FCopyright = std::move(text); }

  // True: the texts come from the running executable's version information and the icon is the
  // application's.
  bool UseVersionInfoFromFile() const noexcept { return FUseVersionInfoFromFile; }
  void SetUseVersionInfoFromFile(bool use) { FUseVersionInfoFromFile = use; }

  // Free text for the appendix memo. Writing copies the lines of the given list; reading gives
  // the component's own list.
  toolkit::TStringList& Appendix() noexcept { return FAppendix; }
  const toolkit::TStringList& Appendix() const noexcept { return FAppendix; }
  void SetAppendix(const toolkit::TStringList& lines) { FAppendix = lines; }

  // Whether the registration button may be enabled; it also needs a non-empty RegisterURL.
  bool EnableRegSite() const noexcept { return FEnableRegSite; }
  void SetEnableRegSite(bool enable) { FEnableRegSite = enable; }

  const std::string& InquiryURL() const noexcept { return FInquiryURL; }
  void SetInquiryURL(std::string url) { FInquiryURL = std::move(url); }
  const std::string& RegisterURL() const noexcept { return FRegisterURL; }
  void SetRegisterURL(std::string url) { FRegisterURL = std::move(url); }

  // Shows a fresh about box modally and returns when it has been closed. The box is released
  // by a deferred request, on every way out.
  void Execute();

 private:
  std::string FRegisterURL;
  bool FEnableRegSite;
  std::string FInquiryURL;
  bool FUseVersionInfoFromFile;
  toolkit::TStringList FAppendix;
  std::string FCopyright;
  std::string FCompanyName;
  std::string FProductVersion;
  QPixmap FPicture;
  std::string FProductName;
};
