/*
 * Builds the about box with absolute positions and adapts it when it is shown. The constructor
 * creates the widgets and wires the three buttons to their handlers. Addresses, icon and appendix
 * are given afterwards but before showing, because showEvent runs FormShow, which reads them to
 * disable the registration button, cut off the memo or move the labels. FormShow is virtual, so a
 * derived form can fill in texts and icon first and then call this one. Its changes are one-way:
 * nothing here brings back a hidden memo or icon or the full height.
 */
#include "common/about/MRFBaseCommonAboutForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/desktop/OpenUrl.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Application.h"
#include "toolkit/Centring.h"
#include "toolkit/Fonts.h"
#include "toolkit/FormControls.h"
#include "toolkit/FormKeys.h"
#include "toolkit/GuardedConnect.h"
#include "toolkit/Memo.h"
#include "toolkit/core/Trim.h"

namespace {

constexpr int kClientWidth = 494;
constexpr int kClientHeight = 224;
// Clears the icon: 12 + 48 pixels of icon + a gap of 12 = 72. Without an icon, FormShow moves the
// labels to kIconLeft instead.
constexpr int kLabelLeft = 72;
constexpr int kIconLeft = 12;

// A label named after its design text.
QLabel* MakeLabel(QWidget* parent, const char* name, int top, const QFont& font) {
  // The name doubles as placeholder text and stays visible until SetLabelText replaces it.
  QLabel* label =
      toolkit::MakeLabel(parent, QString::fromLatin1(name), QPoint(kLabelLeft, top), font);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// The buttons share one column from 334 to 481, the same right edge as the memo (12 + 469).
QPushButton* MakeButton(QWidget* parent, const char* name, std::string_view utf8Caption, int top) {
  QPushButton* button =
      toolkit::MakeButton(parent, toolkit::Utf8(utf8Caption), QRect(334, top, 147, 25));
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Qt::CustomizeWindowHint turns off the default title bar set, so the box has just the title,
// system menu and close button listed here. The widgets are children of the dialog and are deleted
// with it.
T_MRFBaseCommonAboutForm::T_MRFBaseCommonAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("_MRFBaseCommonAboutForm"));
  setWindowTitle(toolkit::Utf8("ProgramName のバージョン情報"));
  const QFont font = toolkit::MakeFont(toolkit::kProportionalGothic, 12);
  setFont(font);
  setFixedSize(kClientWidth, kClientHeight);

  imgAppIcon = new QLabel(this);
  imgAppIcon->setObjectName(QStringLiteral("imgAppIcon"));
  imgAppIcon->setGeometry(kIconLeft, 12, 48, 48);
  imgAppIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  lblProductName = MakeLabel(this, "lblProductName", 12,
                             toolkit::MakeFont(toolkit::kProportionalGothic, 12, true));
  lblProductVersion = MakeLabel(this, "lblProductVersion", 32, font);
  lblCompanyName = MakeLabel(this, "lblCompanyName", 52, font);
  lblCopyright = MakeLabel(this, "lblCopyright", 72, font);

  memAppendix = new toolkit::TMemo(this);
  memAppendix->setObjectName(QStringLiteral("memAppendix"));
  memAppendix->setGeometry(12, 108, 469, 103);
  memAppendix->setReadOnly(true);
  memAppendix->SetWordWrap(false);
  memAppendix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memAppendix->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memAppendix->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  toolkit::UseButtonFaceBackground(memAppendix);

  btnClose = MakeButton(this, "btnClose", "閉じる(&C)", 8);
  btnJumpToUserRegSite = MakeButton(this, "btnJumpToUserRegSite", "ユーザー登録ページへ(&R)", 40);
  btnContactSite = MakeButton(this, "btnContactSite", "お問い合せフォームへ(&T)", 72);
  // The chain starts at the memo, but Tab skips it because it takes focus by click alone, so the
  // close button is the first stop.
  setTabOrder(memAppendix, btnClose);
  setTabOrder(btnClose, btnJumpToUserRegSite);
  setTabOrder(btnJumpToUserRegSite, btnContactSite);
  // The platform's keyboard rules: Enter clicks the focused button (the close button when the
  // box opens). No button is the default or the cancel button.
  new toolkit::FormKeys(this, nullptr, {});

  toolkit::GuardedConnect(btnClose, &QPushButton::clicked, this,
                          [this] { btnCloseClick(btnClose); });
  toolkit::GuardedConnect(btnJumpToUserRegSite, &QPushButton::clicked, this,
                          [this] { btnJumpToUserRegSiteClick(btnJumpToUserRegSite); });
  toolkit::GuardedConnect(btnContactSite, &QPushButton::clicked, this,
                          [this] { btnContactSiteClick(btnContactSite); });
}

void T_MRFBaseCommonAboutForm::SetLabelText(QLabel* label, std::string_view ansi) {
  toolkit::SetLabelText(label, toolkit::ToQString(ansi));
}

void T_MRFBaseCommonAboutForm::AddAppendixText(std::string_view text) {
  // The whole memo text is rewritten, with a break put in first if the old text lacks one: "a"
  // plus " b " becomes "a\r\nb\r\n". An empty text still adds a line break, which FormShow trims
  // away again when it looks for content.
  std::string lines = memAppendix->Text();
  if (!lines.empty() && lines.back() != '\n' && lines.back() != '\r') lines += "\r\n";
  lines += toolkit::TrimControlBytes(text);
  lines += "\r\n";
  memAppendix->SetText(lines);
}

void T_MRFBaseCommonAboutForm::EnableRegSiteButton(bool flag) {
  // The address has to be set before this call, or the flag is lost.
  if (!FRegisterPageURL.empty()) btnJumpToUserRegSite->setEnabled(flag);
}

void T_MRFBaseCommonAboutForm::JumpToURL(const std::string& url) { platform::OpenUrl(url); }

void T_MRFBaseCommonAboutForm::FormShow(QObject* /*sender*/) {
  // This step can disable the button but does not enable it, so a false given to
  // EnableRegSiteButton survives the showing.
  if (FRegisterPageURL.empty()) btnJumpToUserRegSite->setEnabled(false);

  if (toolkit::TrimControlBytes(memAppendix->Text()).empty()) {
    // The memo starts at 108, so the height drops from 224 to 107, still below the last button's
    // bottom edge at 97. The size is fixed, so the fixed height itself has to change.
    setFixedHeight(memAppendix->y() - 1);
    memAppendix->hide();
  }

  if (imgAppIcon->pixmap().isNull()) {
    imgAppIcon->hide();
    for (QLabel* label : {lblProductName, lblProductVersion, lblCompanyName, lblCopyright}) {
      label->move(kIconLeft, label->y());
    }
  }
}

// Ends a modal showing with QDialog::Rejected, the same result as closing from the title bar.
void T_MRFBaseCommonAboutForm::btnCloseClick(QObject* /*sender*/) { reject(); }

void T_MRFBaseCommonAboutForm::btnJumpToUserRegSiteClick(QObject* /*sender*/) {
  JumpToURL(FRegisterPageURL);
}

void T_MRFBaseCommonAboutForm::btnContactSiteClick(QObject* /*sender*/) {
  JumpToURL(FInquiryPageURL);
}

void T_MRFBaseCommonAboutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window coming back from the task bar is not a new showing.
  if (event->spontaneous()) return;
  // Runs before the centring because FormShow may shorten the box, and the position has to suit
  // the final height.
  toolkit::TApplication::Instance().Guard([this] { FormShow(this); });
  toolkit::CentreForm(this, toolkit::Centring::OnDesktop);
}

void T_MRFBaseCommonAboutForm::keyPressEvent(QKeyEvent* event) {
  // No button is the cancel button, so Escape does not close the box, not even from the
  // appendix memo, which the form's keyboard rules leave alone.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return;
  QDialog::keyPressEvent(event);
}
