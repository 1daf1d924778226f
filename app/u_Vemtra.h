#pragma once

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/core/StringList.h"
#include "toolkit/core/TextPositions.h"

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QPushButton;
class QSplitter;
class TCAboutForm;

namespace toolkit {
class FindBar;
class LogSearch;
class TFontDialog;
class TLogView;
class TMemo;
class TOpenDialog;
class TStatusBar;
class TTimer;
class FormKeys;
}  // namespace toolkit

// Whether a log is followed.
enum TFollowState : std::int32_t { lsNoFile = 0, lsFollowing = 1, lsStopped = 2 };

// Where the caret goes after a reload. The window holds any integer; every value other than
// cpAlwaysBottom and cpFix acts as cpAlwaysTop.
enum TCursorPos : std::int32_t { cpAlwaysTop = 0, cpAlwaysBottom = 1, cpFix = 2 };

// The main window: toolbar, log view, last-line view and status bar, the follow engine that
// keeps the log view current, and the recent-file history at the end of the File menu.
class T_Vemtra : public QMainWindow {
 public:
  explicit T_Vemtra(QWidget* parent = nullptr);
  ~T_Vemtra() override;

  // Controls.
  QMenu* Menu_File;
  QAction* mitmOpen;
  QAction* N2;
  QAction* mitmStop;
  QAction* mitmRestart;
  QAction* mitmRefresh;
  QAction* N1;
  QAction* mitmClose;
  QAction* N3;
  QMenu* Menu_Edit;
  QAction* mitmPreference;
  QAction* N4;
  QAction* mitmFind;
  QAction* mitmFindNext;
  QAction* mitmFindPrevious;
  QMenu* Menu_View;
  QAction* mitmFont;
  QMenu* Menu_Other;
  QAction* mitmVersion;

  QFrame* Panel1;
  QPushButton* bbtnOpenLogFile;
  QFrame* Bevel1;
  QPushButton* bbtnStopLoging;
  QPushButton* bbtnRestartLoging;
  QPushButton* bbtnRefresh;
  QFrame* Bevel2;
  QPushButton* bbtnCloseThisApp;
  QSplitter* Splitter1;
  toolkit::TLogView* memLog;
  toolkit::FindBar* barFind;
  QFrame* Panel2;
  QCheckBox* ckbWordwrap;
  toolkit::TMemo* memNewLn;
  toolkit::TStatusBar* StatusBar1;

  // Non-visual components.
  std::unique_ptr<toolkit::TOpenDialog> dlgLogFile;
  toolkit::TTimer* Timer;
  std::unique_ptr<toolkit::TFontDialog> dlgSelectFont;
  TCAboutForm* frmAbout;

  // Fields.
  std::int32_t FLastFileAge = 0;
  std::string FLogFileName;
  TFollowState FFollowState = lsNoFile;
  std::int32_t FCursorPos = 0;
  std::int32_t FRefreshMs = 0;
  std::unique_ptr<toolkit::TStringList> FHistory;
  int FFileMenuBaseCount = 0;
  toolkit::LineNumber FCaretLine = 0;

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void bbtnOpenLogFileClick();
  void bbtnStopLogingClick();
  void bbtnRestartLogingClick();
  void bbtnRefreshClick();
  void bbtnCloseThisAppClick();
  void mitmCloseClick();
  void mitmPreferenceClick();
  void mitmFindClick();
  void mitmFindNextClick();
  void mitmFindPreviousClick();
  void mitmFontClick();
  void ckbWordwrapClick();
  void mitmVersionClick();
  void TimerTimer();
  void Menu_FileClick();
  void HistoryItemClick(QAction* item);

  void UpdateControls();

  // Follow engine.
  void OpenLogFile(const std::string& name);
  void ReloadLog(const std::string& name);
  bool FileChanged(const std::string& name);
  void ShowLastLine();

  // Recent-file history.
  void LoadHistory();
  void SaveHistory();
  void AddToHistory(const std::string& name);

  // The history file written: named after the executable, beside it or, when the user cannot
  // write there, in the user's state folder (see HistoryLocation).
  static std::string HistoryFileName();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  void BuildControls();
  void ConnectHandlers();

  bool shown_ = false;
  toolkit::FormKeys* keys_ = nullptr;
  toolkit::LogSearch* search_ = nullptr;
};
