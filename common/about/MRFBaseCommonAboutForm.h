#pragma once

#include <QDialog>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace toolkit {
class TMemo;
}

// The common about box's layout: an icon, four labels, an appendix memo and the close,
// registration and inquiry buttons. Showing it adapts the layout to what it was given: no
// appendix shortens the dialog above the memo, no icon moves the labels to the left edge.
class T_MRFBaseCommonAboutForm : public QDialog {
 public:
  explicit T_MRFBaseCommonAboutForm(QWidget* owner = nullptr);

  QLabel* imgAppIcon;
  QLabel* lblProductName;
  QLabel* lblProductVersion;
  QLabel* lblCompanyName;
  QLabel* lblCopyright;
  toolkit::TMemo* memAppendix;
  QPushButton* btnClose;
  QPushButton* btnJumpToUserRegSite;
  QPushButton* btnContactSite;

  const std::string& RegisterPageURL() const noexcept { return FRegisterPageURL; }
  void SetRegisterPageURL(std::string url) { FRegisterPageURL = std::move(url); }
  const std::string& InquiryPageURL() const noexcept { return FInquiryPageURL; }
  void SetInquiryPageURL(std::string url) { FInquiryPageURL = std::move(url); }

  // Adds the text, without leading and trailing bytes up to 32, as one more line of the memo;
  // line breaks inside it make several lines.
  void AddAppendixText(std::string_view text);

  // Enables or disables the registration button; does nothing while RegisterPageURL is empty.
  void EnableRegSiteButton(bool flag);

  // Opens the address in the desktop's web browser. The outcome is not reported.
  void JumpToURL(const std::string& url);

  // The show step, run each time the dialog is shown.
  virtual void FormShow(QObject* sender);

  void btnCloseClick(QObject* sender);
  void btnJumpToUserRegSiteClick(QObject* sender);
  void btnContactSiteClick(QObject* sender);

  // A label's text (active code page); the label takes the size of its text.
  static void SetLabelText(QLabel* label, std::string_view ansi);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string FRegisterPageURL;
  std::string FInquiryPageURL;
};
