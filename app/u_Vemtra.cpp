/*
 * Builds the main window, connects its controls to handlers, and keeps the enabled commands in
 * step with the follow state. The constructor creates the menu and controls before connecting
 * them, then FormCreate sets the starting state; the first show event centres the window and reads
 * the preferences. User commands either change FFollowState and the timer together, or pass on to
 * the follow engine, the search object or a dialog. The cursor policy and refresh period are held
 * in fields that the follow engine reads at each reload. Closing drops the history list and stops
 * the timer.
 */
#include "app/u_Vemtra.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/Glyphs.h"
#include "common/about/CAboutForm.h"
#include "settings/IniFile.h"
#include "settings/PreferenceKeys.h"
#include "settings/u_Preference.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Application.h"
#include "toolkit/Centring.h"
#include "toolkit/Dialogs.h"
#include "toolkit/FindBar.h"
#include "toolkit/Fonts.h"
#include "toolkit/FormControls.h"
#include "toolkit/FormKeys.h"
#include "toolkit/GuardedConnect.h"
#include "toolkit/LogSearch.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/SpinEdit.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"

namespace {

using toolkit::Utf8;

constexpr int kClientWidth = 612;
constexpr int kClientHeight = 569;

// Multiplies in 32-bit signed arithmetic, wrapping around as the stored settings expect.
std::int32_t TimesThousand(std::int32_t seconds) {
  // The product is formed unsigned because signed overflow is undefined in C++. For example, 5
  // gives 5000, while 3000000 gives 3000000000, which does not fit and becomes -1294967296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds) * 1000u);
}

QPushButton* ToolbarButton(QWidget* parent, const char* caption, int left, const QIcon& glyph) {
  return toolkit::MakeButton(parent, Utf8(caption), QRect(left, 4, 75, 25), glyph);
}

QFrame* Bevel(QWidget* parent, int left) {
  // One etched vertical line along the left edge of an 8 x 22 area.
  auto* bevel = new QFrame(parent);
  bevel->setGeometry(left, 5, 2, 22);
  bevel->setFrameShape(QFrame::VLine);
  bevel->setFrameShadow(QFrame::Sunken);
  return bevel;
}

}  // namespace

T_Vemtra::T_Vemtra(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("_Vemtra"));
  setWindowTitle(Utf8("MIRO FEN Vemtra"));
  setFont(toolkit::MakeFont(toolkit::kProportionalGothic, 12));
  // The order matters: ConnectHandlers uses the pointers that the two build steps fill in, and
  // FormCreate counts the File menu's actions and enables or disables the finished buttons.
  BuildMenu();
  BuildControls();
  ConnectHandlers();
  // The menu bar's height is added on top, so the area below it, status bar included, gets the
  // full kClientHeight.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  toolkit::TApplication::Instance().Guard([this] { FormCreate(); });
}

// Defined here because the header only forward-declares the dialog classes held by unique_ptr, and
// deleting them needs their full definitions.
T_Vemtra::~T_Vemtra() = default;

void T_Vemtra::BuildMenu() {
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  Menu_File = MainMenu1->addMenu(Utf8("File"));
  mitmOpen = Menu_File->addAction(Utf8("Open"));
  N2 = Menu_File->addSeparator();
  mitmStop = Menu_File->addAction(Utf8("Stop"));
  mitmRestart = Menu_File->addAction(Utf8("Restart"));
  mitmRefresh = Menu_File->addAction(Utf8("Refresh"));
  N1 = Menu_File->addSeparator();
  mitmClose = Menu_File->addAction(Utf8("Close"));
  // Stays the last fixed action: Menu_FileClick appends the recent files after it.
  N3 = Menu_File->addSeparator();
  // A separator with nothing visible after it stays hidden.
  Menu_File->setSeparatorsCollapsible(true);

  Menu_Edit = MainMenu1->addMenu(Utf8("Edit"));
  mitmPreference = Menu_Edit->addAction(Utf8("Preference..."));
  N4 = Menu_Edit->addSeparator();
  mitmFind = Menu_Edit->addAction(Utf8("Find..."));
  // The shortcuts belong to the menu actions, so they trigger the same handlers as choosing the
  // entry with the mouse.
  mitmFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  mitmFindNext = Menu_Edit->addAction(Utf8("Find Next"));
  mitmFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  mitmFindPrevious = Menu_Edit->addAction(Utf8("Find Previous"));
  mitmFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  Menu_View = MainMenu1->addMenu(Utf8("View"));
  mitmFont = Menu_View->addAction(Utf8("Font..."));
  Menu_Other = MainMenu1->addMenu(Utf8("Help"));
  mitmVersion = Menu_Other->addAction(Utf8("About.."));
}

void T_Vemtra::BuildControls() {
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);

  Panel1 = new QFrame(client);
  Panel1->setFixedHeight(33);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  bbtnOpenLogFile = ToolbarButton(Panel1, "Open", 4, QIcon());
  Bevel1 = Bevel(Panel1, 85);
  bbtnStopLoging = ToolbarButton(Panel1, "Stop", 92, glyphs::NoEntry());
  bbtnRestartLoging = ToolbarButton(Panel1, "Restart", 172, glyphs::CheckMark());
  bbtnRefresh = ToolbarButton(Panel1, "Refresh", 252, glyphs::CircleArrows());
  Bevel2 = Bevel(Panel1, 333);
  bbtnCloseThisApp = ToolbarButton(Panel1, "Close", 340, QIcon());
  column->addWidget(Panel1);

  // Dragging the splitter changes the log view's height; the controls below follow.
  Splitter1 = new QSplitter(Qt::Vertical, client);
  Splitter1->setHandleWidth(8);
  // Neither pane can be dragged down to nothing, so the log and the last-line view both stay
  // reachable.
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);
  column->addWidget(Splitter1, 1);

  const QFont fixedFont = toolkit::MakeFont(toolkit::kFixedGothic, 12);
  // The find bar opens under the log view and moves with it.
  auto* logColumn = new QWidget(Splitter1);
  auto* logLayout = new QVBoxLayout(logColumn);
  logLayout->setContentsMargins(0, 0, 0, 0);
  logLayout->setSpacing(0);
  memLog = new toolkit::TLogView(logColumn);
  memLog->setObjectName(QStringLiteral("memLog"));
  memLog->setAccessibleName(Utf8("Log"));
  memLog->setFont(fixedFont);
  toolkit::UseButtonFaceBackground(memLog);
  barFind = new toolkit::FindBar(logColumn);
  logLayout->addWidget(memLog, 1);
  logLayout->addWidget(barFind);
  // The search works on this view and this bar, so both must exist before it is created.
  search_ = new toolkit::LogSearch(memLog, barFind);

  auto* lower = new QWidget(Splitter1);
  auto* lowerColumn = new QVBoxLayout(lower);
  lowerColumn->setContentsMargins(0, 0, 0, 0);
  lowerColumn->setSpacing(0);
  Panel2 = new QFrame(lower);
  Panel2->setFixedHeight(28);
  ckbWordwrap = new QCheckBox(Utf8("Wordwrap"), Panel2);
  ckbWordwrap->setGeometry(4, 6, 97, 17);
  ckbWordwrap->setAccessibleName(Utf8("Wordwrap"));
  lowerColumn->addWidget(Panel2);
  memNewLn = new toolkit::TMemo(lower);
  memNewLn->setObjectName(QStringLiteral("memNewLn"));
  memNewLn->setAccessibleName(Utf8("Last line"));
  memNewLn->setFont(fixedFont);
  memNewLn->SetWordWrap(false);
  // At start the last-line view has only its horizontal scroll bar.
  memNewLn->SetScrollBars(toolkit::TMemo::ScrollBars::Horizontal);
  toolkit::UseButtonFaceBackground(memNewLn);
  lowerColumn->addWidget(memNewLn, 1);

  Splitter1->addWidget(logColumn);
  Splitter1->addWidget(lower);
  // When the window is resized, the extra height goes to the lower pane (factor 1), and the log
  // view keeps the height the user gave it.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // The heights add up to kClientHeight: toolbar 33, log 388, splitter handle 8, lower pane 28 +
  // 93, status bar 19, together 569. Changing one of them means adjusting another.
  Splitter1->setSizes({388, 28 + 93});

  StatusBar1 = new toolkit::TStatusBar(this, {100});
  StatusBar1->setFixedHeight(19);
  // A screen reader reads each panel's text as its name; these say what the panels hold.
  StatusBar1->Panel(0)->setAccessibleDescription(Utf8("Line count"));
  StatusBar1->Panel(1)->setAccessibleDescription(Utf8("File"));
  setStatusBar(StatusBar1);

  // Each call places its second widget right after its first, so the calls must follow the chain
  // from front to back. The last-line view comes before the log view, unlike their order on the
  // screen.
  setTabOrder(bbtnOpenLogFile, bbtnStopLoging);
  setTabOrder(bbtnStopLoging, bbtnRestartLoging);
  setTabOrder(bbtnRestartLoging, bbtnRefresh);
  setTabOrder(bbtnRefresh, bbtnCloseThisApp);
  setTabOrder(bbtnCloseThisApp, memNewLn);
  setTabOrder(memNewLn, memLog);
  setTabOrder(memLog, ckbWordwrap);

  keys_ = new toolkit::FormKeys(this, bbtnOpenLogFile, {bbtnStopLoging, bbtnCloseThisApp});

  dlgLogFile = std::make_unique<toolkit::TOpenDialog>();
  dlgLogFile->DefaultExt = "log";
  dlgLogFile->Filter = "Log File|*.log|Text File|*.txt|Dat File|*.dat|All|*.*";
  dlgLogFile->FilterIndex = 1;
  dlgLogFile->InitialDir = "%windir%";

  Timer = new toolkit::TTimer(this);

  dlgSelectFont = std::make_unique<toolkit::TFontDialog>();
  dlgSelectFont->Font = toolkit::MakeFont(toolkit::kProportionalGothic, 12);
  dlgSelectFont->Color = palette().color(QPalette::WindowText);

  frmAbout = new TCAboutForm(this);
  frmAbout->SetUseVersionInfoFromFile(true);
  frmAbout->SetEnableRegSite(true);
}

void T_Vemtra::ConnectHandlers() {
  // The handlers take no arguments, so the checked flag that clicked and triggered carry is not
  // passed on; a handler that needs it, such as ckbWordwrapClick, asks the control itself.
  const auto bind = [this](auto* sender, auto signal, void (T_Vemtra::*handler)()) {
    toolkit::GuardedConnect(sender, signal, this, handler);
  };
  bind(bbtnOpenLogFile, &QPushButton::clicked, &T_Vemtra::bbtnOpenLogFileClick);
  // Button and menu entry share one handler, so both ways of giving a command behave alike.
  bind(mitmOpen, &QAction::triggered, &T_Vemtra::bbtnOpenLogFileClick);
  bind(bbtnStopLoging, &QPushButton::clicked, &T_Vemtra::bbtnStopLogingClick);
  bind(mitmStop, &QAction::triggered, &T_Vemtra::bbtnStopLogingClick);
  bind(bbtnRestartLoging, &QPushButton::clicked, &T_Vemtra::bbtnRestartLogingClick);
  bind(mitmRestart, &QAction::triggered, &T_Vemtra::bbtnRestartLogingClick);
  bind(bbtnRefresh, &QPushButton::clicked, &T_Vemtra::bbtnRefreshClick);
  bind(mitmRefresh, &QAction::triggered, &T_Vemtra::bbtnRefreshClick);
  bind(bbtnCloseThisApp, &QPushButton::clicked, &T_Vemtra::bbtnCloseThisAppClick);
  bind(mitmClose, &QAction::triggered, &T_Vemtra::mitmCloseClick);
  bind(mitmPreference, &QAction::triggered, &T_Vemtra::mitmPreferenceClick);
  bind(mitmFind, &QAction::triggered, &T_Vemtra::mitmFindClick);
  bind(mitmFindNext, &QAction::triggered, &T_Vemtra::mitmFindNextClick);
  bind(mitmFindPrevious, &QAction::triggered, &T_Vemtra::mitmFindPreviousClick);
  bind(mitmFont, &QAction::triggered, &T_Vemtra::mitmFontClick);
  bind(ckbWordwrap, &QCheckBox::clicked, &T_Vemtra::ckbWordwrapClick);
  bind(mitmVersion, &QAction::triggered, &T_Vemtra::mitmVersionClick);
  // The recent files are listed anew each time the menu is about to open, so entries written by
  // another running copy show up too.
  bind(Menu_File, &QMenu::aboutToShow, &T_Vemtra::Menu_FileClick);
  Timer->OnTimer = [this] { TimerTimer(); };
}

void T_Vemtra::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored. Together with shown_ this makes the centring and FormShow run once, so a later show
  // neither moves the window nor overwrites preferences changed meanwhile.
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  // Centred on the screen when first shown.
  toolkit::CentreForm(this, toolkit::Centring::OnItsScreen);
  toolkit::TApplication::Instance().Guard([this] { FormShow(); });
}

void T_Vemtra::closeEvent(QCloseEvent* event) {
  toolkit::TApplication::Instance().Guard([this] { FormClose(); });
  event->accept();
}

void T_Vemtra::FormCreate() {
  FFollowState = lsNoFile;
  FLogFileName.clear();
  // Counts the fixed entries, separators included: 8 as BuildMenu leaves them. Actions from index
  // 8 on are recent files, so this must run before the first Menu_FileClick, and the fixed part
  // must not change afterwards.
  FFileMenuBaseCount = static_cast<int>(Menu_File->actions().size());
  FHistory = std::make_unique<toolkit::TStringList>();
  FLastFileAge = 0;
  FCaretLine = 0;
  UpdateControls();
}

void T_Vemtra::FormShow() {
  TIniFile ini(PreferencesFileName());
  FCursorPos = ini.ReadInteger(preferences::kSection, preferences::kCursorPos,
                               preferences::kDefaultCursorPos);
  // The setting is in seconds, the field in milliseconds. The timer is not touched here; ReloadLog
  // and TimerTimer hand it the period.
  FRefreshMs = TimesThousand(ini.ReadInteger(preferences::kSection, preferences::kRefresh,
                                             preferences::kDefaultRefreshSeconds));
}

void T_Vemtra::FormClose() {
  // LoadHistory, AddToHistory and Menu_FileClick use this list without a check, so none of them
  // may run after this point.
  FHistory.reset();
  // The program ends with this window; nothing is to be followed any more.
  Timer->SetEnabled(false);
}

// Derives the enabled commands from FFollowState, so it must be called after every change of that
// field. With no file only Open is on, while following only Stop, and when stopped both Open and
// Restart. Refresh is left out because it does not depend on the state.
void T_Vemtra::UpdateControls() {
  bool open, stop, restart;
  switch (FFollowState) {
    case lsNoFile:
      open = true, stop = false, restart = false;
      break;
    case lsFollowing:
      open = false, stop = true, restart = false;
      break;
    case lsStopped:
      open = true, stop = false, restart = true;
      break;
    default:
      // An unknown state leaves the controls as they are; going on would read the three flags
      // before they have a value.
      return;
  }
  bbtnOpenLogFile->setEnabled(open);
  mitmOpen->setEnabled(open);
  bbtnStopLoging->setEnabled(stop);
  mitmStop->setEnabled(stop);
  bbtnRestartLoging->setEnabled(restart);
  mitmRestart->setEnabled(restart);
}

void T_Vemtra::bbtnOpenLogFileClick() {
  // A cancelled dialog changes nothing: the current log, its state and the timer stay as they
  // were.
  if (dlgLogFile->Execute(this)) OpenLogFile(dlgLogFile->FileName);
}

// The file name and FLastFileAge are kept, which is what lets Restart carry on with the same log.
void T_Vemtra::bbtnStopLogingClick() {
  Timer->SetEnabled(false);
  FFollowState = lsStopped;
  UpdateControls();
}

void T_Vemtra::bbtnRestartLogingClick() {
  // Nothing is reloaded at once; the next tick compares ages. If the age was 100 at the stop and
  // is 130 now, 130 > 100 and the tick reloads, so changes made while stopped are picked up.
  Timer->SetEnabled(true);
  FFollowState = lsFollowing;
  UpdateControls();
}

void T_Vemtra::bbtnRefreshClick() {
  // Reloads without comparing ages and without touching the follow state, so a stopped log can be
  // refreshed and stays stopped. Before the first file is opened the name is empty and nothing
  // happens.
  if (!FLogFileName.empty()) ReloadLog(FLogFileName);
}

void T_Vemtra::bbtnCloseThisAppClick() { close(); }

void T_Vemtra::mitmCloseClick() { close(); }

void T_Vemtra::mitmPreferenceClick() {
  std::unique_ptr<T_Preference> dialog = std::make_unique<T_Preference>(this);
  CurrentPreference = dialog.get();
  dialog->exec();
  // Whichever way it closed, the dialog's values are in force from now on.
  FCursorPos = dialog->rdgCursorPos->ItemIndex();
  // A running timer takes up the new period at its next tick or reload, whichever comes first.
  FRefreshMs = TimesThousand(dialog->speRefreshRate->Value());
}

void T_Vemtra::mitmFindClick() { search_->Open(); }

void T_Vemtra::mitmFindNextClick() { search_->Next(); }

void T_Vemtra::mitmFindPreviousClick() { search_->Previous(); }

void T_Vemtra::mitmFontClick() {
  if (!dlgSelectFont->Execute(this)) return;
  // Only the log view changes; the last-line view keeps the fixed-width font set in BuildControls.
  memLog->setFont(dlgSelectFont->Font);
  toolkit::SetTextColor(memLog, dlgSelectFont->Color);
}

// Wrapping applies to the last-line view only, not to the log view.
void T_Vemtra::ckbWordwrapClick() { memNewLn->SetWordWrap(ckbWordwrap->isChecked()); }

void T_Vemtra::mitmVersionClick() { frmAbout->Execute(); }
