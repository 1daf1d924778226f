#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace toolkit {
class TRadioGroup;
class TSpinEdit;
}  // namespace toolkit

// The preferences dialog: the cursor policy and the refresh period, kept in "Vemtra.ini" in
// the working directory. Its whole state is its controls; it is filled from the file when it is
// shown, and "Ok" writes them back. Every way of closing it gives QDialog::Rejected.
class T_Preference : public QDialog {
 public:
  explicit T_Preference(QWidget* owner = nullptr);

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QFrame* Panel1;
  QPushButton* bbtnCancel;
  QPushButton* bbtnSaveAndReload;
  toolkit::TRadioGroup* rdgCursorPos;  // 0 "Always top.", 1 "Always bottom.", 2 "Fix", or -1
  QGroupBox* GroupBox1;
  QLabel* Label1;
  toolkit::TSpinEdit* speRefreshRate;  // seconds
  QLabel* Label2;

  void bbtnCancelClick();
  void FormShow();
  void bbtnSaveAndReloadClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The dialog being shown; LoadPreferences and SavePreferences work on it. Whoever shows a
// dialog sets it first.
extern T_Preference* CurrentPreference;

// Fills the current dialog's controls from the preferences file: CURSORPOS (default 1) and
// REFRESH (default 5) of section APP. Never fails.
void LoadPreferences();

// Writes the current dialog's cursor position, then its refresh rate, to the preferences file.
// Throws EIniFileException when the file cannot be written.
void SavePreferences();

// "Vemtra.ini" in the working directory as it is at this moment.
std::string PreferencesFileName();
