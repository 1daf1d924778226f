#include "common/about/CAboutForm.h"

#include <QLabel>

#include "common/about/MRFGUICommonAboutForm.h"

namespace {

constexpr const char* kInquiryPage = "https://www.mirofen.example/inquiry/index.html";
constexpr const char* kRegisterPage = "https://www.mirofen.example/service/register/index.cgi";

// Requests the dialog's deferred release when the showing ends, however it ends.
class DeferredRelease {
 public:
  explicit DeferredRelease(QObject* object) : object_(object) {}
  ~DeferredRelease() { object_->deleteLater(); }
  DeferredRelease(const DeferredRelease&) = delete;
  DeferredRelease& operator=(const DeferredRelease&) = delete;

 private:
  QObject* object_;
};

}  // namespace

TCAboutForm::TCAboutForm(QObject* owner)
    : QObject(owner),
      FRegisterURL(kRegisterPage),
      FEnableRegSite(true),
      FInquiryURL(kInquiryPage),
      FUseVersionInfoFromFile(false) {}

TCAboutForm::~TCAboutForm() = default;

void TCAboutForm::Execute() {
  // Owned by the application: no parent window.
  auto* dialog = new T_MRFGUICommonAboutForm();
  const DeferredRelease release(dialog);
  dialog->SetUseVersionInfo(FUseVersionInfoFromFile);
  dialog->SetInquiryPageURL(FInquiryURL);
  dialog->SetRegisterPageURL(FRegisterURL);
  dialog->imgAppIcon->setPixmap(FPicture);
  // After the address: the dialog acts on the flag only when it has one.
  dialog->EnableRegSiteButton(FEnableRegSite);
  dialog->AddAppendixText(FAppendix.Text());
  if (!FUseVersionInfoFromFile) {
    dialog->SetProductNameText(FProductName);
    dialog->SetProductVersionText(FProductVersion);
    dialog->SetCompanyNameText(FCompanyName);
    dialog->SetCopyrightText(FCopyright);
  }
  dialog->exec();
}
