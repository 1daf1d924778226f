/*
 * Builds a fixed-size dialog in code and moves two integers between its controls and an INI file.
 * Showing the dialog loads them, "Ok" saves them and closes, and "Cancel" just closes. Loading and
 * saving are free functions that work through the global CurrentPreference, not through the
 * instance that got the event, so the pointer must be set to the dialog before it is shown. The
 * file name is worked out anew for each load and save, so a change of the working directory in
 * between leads to another file.
 */
#include "settings/u_Preference.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

#include "platform/ProcessPaths.h"
#include "settings/IniFile.h"
#include "settings/PreferenceKeys.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Application.h"
#include "toolkit/Centring.h"
#include "toolkit/Fonts.h"
#include "toolkit/FormControls.h"
#include "toolkit/FormKeys.h"
#include "toolkit/GuardedConnect.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/SpinEdit.h"

// The constructor does not set it and closing does not clear it. LoadPreferences and
// SavePreferences need it to be non-null.
T_Preference* CurrentPreference = nullptr;

T_Preference::T_Preference(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("_Preference"));
  setWindowTitle(toolkit::Utf8("Vemtra Preference"));
  setAccessibleName(windowTitle());
  setFont(toolkit::MakeFont(toolkit::kProportionalGothic, 12));
  setFixedSize(374, 249);
  setSizeGripEnabled(false);

  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(0, 0, 374, 208);
  PageControl1->setAccessibleName(toolkit::Utf8("Preference pages"));
  // Created without a parent; addTab hands it over to the tab widget, which then owns it.
  TabSheet1 = new QWidget;
  TabSheet1->setAccessibleName(toolkit::Utf8("Preference"));
  PageControl1->addTab(TabSheet1, toolkit::Utf8("Preference"));

  Panel1 = new QFrame(this);
  // The pages take the upper 208 pixels and this panel the other 41, which together make the fixed
  // height of 249.
  Panel1->setGeometry(0, 208, 374, 41);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAccessibleName(toolkit::Utf8("Buttons"));
  bbtnCancel = toolkit::MakeButton(Panel1, toolkit::Utf8("Cancel"), QRect(292, 8, 75, 25));
  bbtnSaveAndReload = toolkit::MakeButton(Panel1, toolkit::Utf8("Ok"), QRect(208, 8, 75, 25));

  rdgCursorPos = new toolkit::TRadioGroup(TabSheet1);
  rdgCursorPos->setGeometry(12, 8, 345, 81);
  rdgCursorPos->setTitle(toolkit::Utf8("Cursor position"));
  rdgCursorPos->setAccessibleName(rdgCursorPos->title());
  // The position in this list is the number stored in the file, so "Fix" is 2. Reordering the
  // items would change the meaning of existing files.
  rdgCursorPos->SetItems(
      {toolkit::Utf8("Always top."), toolkit::Utf8("Always bottom."), toolkit::Utf8("Fix")});

  GroupBox1 = new QGroupBox(toolkit::Utf8("Refresh rate"), TabSheet1);
  GroupBox1->setGeometry(12, 100, 345, 65);
  GroupBox1->setAccessibleName(GroupBox1->title());
  Label1 = toolkit::MakeLabel(GroupBox1, toolkit::Utf8("rate:"), QPoint(12, 28));
  speRefreshRate = new toolkit::TSpinEdit(GroupBox1);
  speRefreshRate->setGeometry(44, 24, 53, 21);
  speRefreshRate->setAccessibleName(toolkit::Utf8("Refresh rate in seconds"));
  Label1->setBuddy(speRefreshRate);
  Label2 = toolkit::MakeLabel(GroupBox1, toolkit::Utf8("sec"), QPoint(104, 28));

  // Linked pair by pair from front to back, as setTabOrder requires for a chain. "Cancel" comes
  // before "Ok" although it stands to the right of it.
  QWidget* order[] = {PageControl1, rdgCursorPos, speRefreshRate, bbtnCancel, bbtnSaveAndReload};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // The platform's keyboard rules: Enter clicks the focused button. Neither button is the
  // default or the cancel button, so Enter elsewhere and Escape do nothing.
  new toolkit::FormKeys(this, nullptr, {});

  toolkit::GuardedConnect(bbtnCancel, &QPushButton::clicked, this, &T_Preference::bbtnCancelClick);
  toolkit::GuardedConnect(bbtnSaveAndReload, &QPushButton::clicked, this,
                          &T_Preference::bbtnSaveAndReloadClick);
}

// A new showing overwrites the controls from the file, so edits dropped by "Cancel" do not come
// back when the same dialog is shown again.
void T_Preference::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // coming back from minimised is no new showing
  toolkit::CentreForm(this, toolkit::Centring::OnDesktop);
  toolkit::TApplication::Instance().Guard([this] { FormShow(); });
}

// QDialog's own handler answers Escape with reject(), so the key has to be stopped before it gets
// there.
void T_Preference::keyPressEvent(QKeyEvent* event) {
  // No cancel button: Escape does not close the dialog, whichever control it comes from.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return;
  QDialog::keyPressEvent(event);
}

void T_Preference::FormShow() { LoadPreferences(); }

void T_Preference::bbtnSaveAndReloadClick() {
  // Saving comes first: when it throws, close() is not reached and the dialog stays open with the
  // entries still in it.
  SavePreferences();
  close();
}

void T_Preference::bbtnCancelClick() { close(); }

std::string PreferencesFileName() {
  return platform::CurrentDirectory() + platform::kPathDelimiter + "Vemtra.ini";
}

void LoadPreferences() {
  const TIniFile ini(PreferencesFileName());
  CurrentPreference->rdgCursorPos->SetItemIndex(ini.ReadInteger(
      preferences::kSection, preferences::kCursorPos, preferences::kDefaultCursorPos));
  CurrentPreference->speRefreshRate->SetValue(ini.ReadInteger(
      preferences::kSection, preferences::kRefresh, preferences::kDefaultRefreshSeconds));
}

void SavePreferences() {
  TIniFile ini(PreferencesFileName());
  // With no item chosen this writes -1. If this write throws, the refresh rate is not written
  // either.
  ini.WriteInteger(preferences::kSection, preferences::kCursorPos,
                   CurrentPreference->rdgCursorPos->ItemIndex());
  ini.WriteInteger(preferences::kSection, preferences::kRefresh,
                   CurrentPreference->speRefreshRate->Value());
}
