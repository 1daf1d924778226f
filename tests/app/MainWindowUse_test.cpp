// The main window as a user and a screen reader meet it: the keyboard, what can be read aloud,
// outside text shown as it is, the Font... colour, the about box and the preferences dialog.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "common/about/ApplicationIcon.h"
#include "common/about/MRFGUICommonAboutForm.h"
#include "platform/ProcessPaths.h"
#include "settings/u_Preference.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/Accessibility.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/SpinEdit.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"

namespace {

using testing_support::NumberedLines;
using testing_support::ViewerTest;

// Acts on the modal dialog of type T once it is up; the action runs from a timer, inside the
// dialog's own loop. A dialog the action leaves open is closed after a bound.
template <typename T>
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(T&)> action) : action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      if (!driven_) {
        driven_ = true;
        clock_.start();
        action_(*dialog);
      } else if (clock_.elapsed() > testing_support::kWaitBoundMs) {
        dialog->reject();
      }
    });
    timer_.start(5);
  }
  bool Driven() const { return driven_; }

 private:
  std::function<void(T&)> action_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool driven_ = false;
};

bool MakeActive(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  return testing_support::WaitUntil([&] { return window.isActiveWindow(); });
}

void PressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(),
                  modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
}

// Item 1: Tab passes the focus on from both text views; the tab order reaches the log view and
// the check box.
TEST_F(ViewerTest, TabGoesFromTheToolbarThroughBothViewsToTheCheckBox) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("t.log", "a\r\nb\r\n"));
  window.bbtnStopLogingClick();
  ASSERT_TRUE(MakeActive(window));
  window.bbtnCloseThisApp->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testing_support::WaitUntil(
      [&] { return QApplication::focusWidget() == window.bbtnCloseThisApp; }));

  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    PressTab();
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{window.memNewLn, window.memLog, window.ckbWordwrap}));
  visited.clear();
  for (int i = 0; i < 3; ++i) {
    PressTab(Qt::ShiftModifier);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited,
            (std::vector<QWidget*>{window.memLog, window.memNewLn, window.bbtnCloseThisApp}));
  EXPECT_EQ(LastLineText(), "b\r\n");
  EXPECT_EQ(MemLogText(), "a\r\nb\r\n[ EOF ]");
}

// Item 5: the status panels are read as the texts they show, kept current, with a fixed
// description of what they are.
TEST_F(ViewerTest, TheStatusPanelsAreReadAsTheirTexts) {
  T_Vemtra& window = Window();
  const std::string path = WriteLog("R&D <b>a.log", "one\r\ntwo\r\n");
  window.OpenLogFile(path);

  QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(window.StatusBar1->Panel(0));
  QAccessibleInterface* file = QAccessible::queryAccessibleInterface(window.StatusBar1->Panel(1));
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(lines->text(QAccessible::Name), QStringLiteral("Line:3"));
  EXPECT_EQ(lines->text(QAccessible::Description), QStringLiteral("Line count"));
  EXPECT_EQ(file->text(QAccessible::Name), QString::fromStdString(path));
  EXPECT_EQ(file->text(QAccessible::Description), QStringLiteral("File"));
  // Kept current: the next texts are read as well.
  WriteLog("R&D <b>a.log", "one\r\n");
  window.bbtnRefreshClick();
  EXPECT_EQ(lines->text(QAccessible::Name), QStringLiteral("Line:2"));

  // Every control of the window, the status panels included.
  EXPECT_EQ(testing_support::UnreadableControls(&window), std::vector<std::string>());
}

// Item 6: a file name is shown as it is, never as markup, in the status bar and in the error
// box of a file that cannot be opened.
TEST_F(ViewerTest, FileNamesShowAsPlainText) {
  T_Vemtra& window = Window();
  const std::string path = WriteLog("a<b>x&amp;.log", "x\r\n");
  window.OpenLogFile(path);
  EXPECT_EQ(window.StatusBar1->Panel(1)->textFormat(), Qt::PlainText);
  EXPECT_EQ(window.StatusBar1->Panel(0)->textFormat(), Qt::PlainText);
  EXPECT_EQ(StatusText(1), path);

  const std::string missing = Dir().File("<b>gone&lt;.log");
  // The box runs its own loop; a timer looks at it from inside and closes it.
  bool seen = false;
  Qt::TextFormat format = Qt::AutoText;
  Qt::TextFormat labelFormat = Qt::AutoText;
  QString text;
  QTimer inspector;
  QObject::connect(&inspector, &QTimer::timeout, [&] {
    QMessageBox* box = testing_support::VisibleMessageBox();
    if (box == nullptr || seen) return;
    seen = true;
    format = box->textFormat();
    text = box->text();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelFormat = label->textFormat();
    }
    box->done(QMessageBox::Ok);
  });
  inspector.start(5);
  toolkit::TApplication::Instance().Guard([&] { window.OpenLogFile(missing); });
  ASSERT_TRUE(testing_support::WaitUntil([&] { return seen; }));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(labelFormat, Qt::PlainText);
  EXPECT_NE(text.indexOf(QString::fromStdString(missing)), -1) << text.toStdString();
}

// Item 9: Font... sets the log view's face and text colour, chosen in the font dialog's colour
// list; the last-line view keeps both. The next Font... starts from the choice.
TEST_F(ViewerTest, FontSetsTheFaceAndTheTextColourOfTheLogViewOnly) {
  T_Vemtra& window = Window();
  const QColor lastLineColour = window.memNewLn->palette().color(QPalette::Text);
  const QFont lastLineFont = window.memNewLn->font();
  EXPECT_EQ(window.memLog->palette().color(QPalette::Text), QColor(Qt::black));

  QString startColour;
  DialogDriver<QFontDialog> choose([&](QFontDialog& dialog) {
    auto* colours = dialog.findChild<QComboBox*>(QStringLiteral("Color"));
    ASSERT_NE(colours, nullptr);
    startColour = colours->currentText();
    colours->setCurrentIndex(colours->findText(QStringLiteral("Red")));
    QFont larger = dialog.currentFont();
    larger.setPointSize(20);
    dialog.setCurrentFont(larger);
    dialog.accept();
  });
  window.mitmFontClick();
  ASSERT_TRUE(choose.Driven());
  EXPECT_EQ(startColour, QStringLiteral("Black"));
  EXPECT_EQ(window.memLog->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(window.memLog->palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(window.memLog->font().pointSize(), 20);
  EXPECT_EQ(window.memNewLn->palette().color(QPalette::Text), lastLineColour);
  EXPECT_EQ(window.memNewLn->font(), lastLineFont);

  DialogDriver<QFontDialog> cancel([&](QFontDialog& dialog) {
    startColour = dialog.findChild<QComboBox*>(QStringLiteral("Color"))->currentText();
    dialog.findChild<QComboBox*>(QStringLiteral("Color"))->setCurrentIndex(0);
    dialog.reject();
  });
  window.mitmFontClick();
  ASSERT_TRUE(cancel.Driven());
  EXPECT_EQ(startColour, QStringLiteral("Red"));
  EXPECT_EQ(window.memLog->palette().color(QPalette::Text), QColor(Qt::red));
}

// Behaviour without a test before: the About.. command shows the box of the real window with
// the program's icon, caption and version texts.
TEST_F(ViewerTest, AboutShowsTheProgramsIconCaptionAndVersionTexts) {
  T_Vemtra& window = Window();
  QApplication::setWindowIcon(ApplicationIcon());
  platform::OverrideExecutablePathForTesting(VEMTRA_EXECUTABLE);
  DialogDriver<T_MRFGUICommonAboutForm> inspect([](T_MRFGUICommonAboutForm& box) {
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("MIRO FEN Vemtra のバージョン情報"));
    EXPECT_EQ(box.lblProductName->text(), QStringLiteral("MIRO FEN Vemtra"));
    EXPECT_EQ(box.lblProductVersion->text(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(box.lblCompanyName->text(), QString::fromUtf8("ミロフェン株式会社"));
    EXPECT_EQ(box.lblCopyright->text(), QString::fromUtf8("Copyright (C) 2026 ミロフェン株式会社"));
    EXPECT_TRUE(box.imgAppIcon->isVisible());
    EXPECT_FALSE(box.imgAppIcon->pixmap().isNull());
    EXPECT_EQ(box.imgAppIcon->pixmap().toImage(),
              ApplicationIcon().pixmap(QSize(48, 48)).toImage());
    EXPECT_EQ(box.height(), 107);
    EXPECT_TRUE(box.btnJumpToUserRegSite->isEnabled());
    EXPECT_TRUE(box.btnContactSite->isEnabled());
    EXPECT_EQ(testing_support::UnreadableControls(&box), std::vector<std::string>());
    box.btnClose->click();
  });
  window.mitmVersionClick();
  platform::OverrideExecutablePathForTesting(Dir().File("vemtra"));
  QApplication::setWindowIcon(QIcon());
  EXPECT_TRUE(inspect.Driven());
}

// Behaviour without a test before: after Ok, Cancel and the close box the main window takes
// over the dialog's values (seconds times 1000, -1 when nothing is marked), in force from the
// next tick or reload.
TEST_F(ViewerTest, TakesOverThePreferencesDialogsValuesHoweverItCloses) {
  Dir().Write("Vemtra.ini", "[APP]\r\nCURSORPOS=7\r\nREFRESH=4\r\n");
  T_Vemtra& window = Window();
  EXPECT_EQ(window.FCursorPos, 7);
  window.FCursorPos = cpAlwaysTop;
  window.OpenLogFile(WriteLog("p.log", "a\r\n\r\n"));
  EXPECT_EQ(MemLogText(), "a\r\n\r\n[ EOF ]\r\n");
  window.bbtnStopLogingClick();

  struct Case {
    const char* name;
    std::function<void(T_Preference&)> drive;
    std::int32_t cursorPos;
    std::int32_t refreshMs;
    const char* file;
  };
  const Case cases[] = {
      {"close box, CURSORPOS 7 shown as Fix", [](T_Preference& d) { d.close(); }, cpFix, 4000,
       "[APP]\r\nCURSORPOS=7\r\nREFRESH=4\r\n"},
      {"Cancel after changes",
       [](T_Preference& d) {
         d.rdgCursorPos->Item(1)->click();
         d.speRefreshRate->SetValue(3);
         d.bbtnCancel->click();
       },
       cpAlwaysBottom, 3000, "[APP]\r\nCURSORPOS=7\r\nREFRESH=4\r\n"},
      {"Ok with nothing marked",
       [](T_Preference& d) {
         d.rdgCursorPos->SetItemIndex(-1);
         d.speRefreshRate->SetValue(-2);
         d.bbtnSaveAndReload->click();
       },
       -1, -2000, "[APP]\r\nCURSORPOS=-1\r\nREFRESH=-2\r\n"},
      {"Ok",
       [](T_Preference& d) {
         d.rdgCursorPos->Item(1)->click();
         d.speRefreshRate->SetValue(7);
         d.bbtnSaveAndReload->click();
       },
       cpAlwaysBottom, 7000, "[APP]\r\nCURSORPOS=1\r\nREFRESH=7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogDriver<T_Preference> driver(c.drive);
    window.mitmPreferenceClick();
    EXPECT_TRUE(driver.Driven());
    EXPECT_EQ(window.FCursorPos, c.cursorPos);
    EXPECT_EQ(window.FRefreshMs, c.refreshMs);
    EXPECT_EQ(testing_support::ReadAll(Dir().File("Vemtra.ini")), c.file);
  }

  // Nothing is reloaded and the timer keeps its period until the next reload or tick.
  EXPECT_EQ(MemLogText(), "a\r\n\r\n[ EOF ]\r\n");
  EXPECT_NE(window.Timer->Interval(), 7000u);
  window.bbtnRefreshClick();
  EXPECT_EQ(MemLogText(), "a\r\n[ EOF ]");  // Always bottom strips the blank line
  EXPECT_EQ(window.Timer->Interval(), 7000u);
  window.FRefreshMs = 9000;
  window.TimerTimer();
  EXPECT_EQ(window.Timer->Interval(), 9000u);
}

// Item 7: a working folder deleted under the running program gives the defaults at start-up
// and in the dialog, with no error; Cancel then keeps following with them.
TEST_F(ViewerTest, ADeletedWorkingFolderGivesTheDefaultPreferences) {
  const std::string gone = std::filesystem::canonical(Dir().Path()).string() + "/gone";
  std::filesystem::create_directory(gone);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  std::filesystem::remove(gone);
  auto& app = toolkit::TApplication::Instance();
  const int boxesBefore = app.ErrorBoxesShown();
  // Any error box is closed from inside its loop, so that it is counted and not waited on.
  QTimer boxCloser;
  QObject::connect(&boxCloser, &QTimer::timeout, [] { testing_support::CloseMessageBoxes(); });
  boxCloser.start(5);

  T_Vemtra& window = Window();
  QApplication::processEvents();
  EXPECT_EQ(window.FCursorPos, 1);
  EXPECT_EQ(window.FRefreshMs, 5000);

  int shownIndex = -2;
  QString shownRate;
  DialogDriver<T_Preference> cancel([&](T_Preference& d) {
    shownIndex = d.rdgCursorPos->ItemIndex();
    shownRate = d.speRefreshRate->text();
    d.bbtnCancel->click();
  });
  window.mitmPreferenceClick();
  EXPECT_TRUE(cancel.Driven());
  QApplication::processEvents();
  EXPECT_EQ(app.ErrorBoxesShown(), boxesBefore);
  EXPECT_EQ(shownIndex, 1);
  EXPECT_EQ(shownRate, QStringLiteral("5"));
  EXPECT_EQ(window.FCursorPos, 1);
  EXPECT_EQ(window.FRefreshMs, 5000);
}

// Behaviour without a test before: every reload pauses 500 ms before it reads the file.
std::vector<std::uint32_t>& Pauses() {
  static std::vector<std::uint32_t> pauses;
  return pauses;
}
std::string& PausedFile() {
  static std::string path;
  return path;
}
void RecordPauseAndWrite(std::uint32_t milliseconds) {
  Pauses().push_back(milliseconds);
  // What is written during the pause is what the reload reads.
  std::ofstream(PausedFile(), std::ios::binary | std::ios::trunc)
      << "after the pause " << Pauses().size() << "\r\n";
}

TEST_F(ViewerTest, EveryReloadPausesFiveHundredMillisecondsBeforeItReads) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  PausedFile() = WriteLog("pause.log", "before\r\n");
  Pauses().clear();
  const platform::SleepFunction previous = platform::SetSleepFunction(&RecordPauseAndWrite);
  window.OpenLogFile(PausedFile());
  EXPECT_EQ(LastLineText(), "after the pause 1\r\n");
  window.bbtnRefreshClick();
  EXPECT_EQ(LastLineText(), "after the pause 2\r\n");
  platform::SetSleepFunction(previous);
  EXPECT_EQ(Pauses(), (std::vector<std::uint32_t>{500, 500}));
}

// Behaviour without a test before: under Always top and Always bottom the view itself shows
// the end of the text after every reload, not only the caret.
TEST_F(ViewerTest, AlwaysTopAndAlwaysBottomShowTheEndOfTheText) {
  T_Vemtra& window = Window();
  for (const std::int32_t policy : {std::int32_t{cpAlwaysTop}, std::int32_t{cpAlwaysBottom}}) {
    SCOPED_TRACE(policy);
    window.FCursorPos = policy;
    const std::string path = WriteLog("end.log", NumberedLines(300));
    window.OpenLogFile(path);
    const auto endInView = [&] {
      const int lines = window.memLog->LineCount();
      const int visible =
          window.memLog->viewport()->height() / window.memLog->fontMetrics().lineSpacing();
      return window.memLog->FirstVisibleLine() >= lines - visible - 1 &&
             window.memLog->CaretRect().bottom() <= window.memLog->viewport()->height();
    };
    EXPECT_GT(window.memLog->FirstVisibleLine(), 200);
    EXPECT_TRUE(endInView());
    // The user scrolls to the top; the next reload brings the end back into view.
    window.memLog->ScrollLineToTop(0);
    ASSERT_EQ(window.memLog->FirstVisibleLine(), 0);
    WriteLog("end.log", NumberedLines(320));
    window.bbtnRefreshClick();
    EXPECT_GT(window.memLog->FirstVisibleLine(), 200);
    EXPECT_TRUE(endInView());
    window.bbtnStopLogingClick();
  }
}

// Behaviour without a test before: under Fix the log view takes the focus at every reload.
TEST_F(ViewerTest, FixGivesTheLogViewTheFocusAtEveryReload) {
  T_Vemtra& window = Window();
  ASSERT_TRUE(MakeActive(window));
  window.FCursorPos = cpFix;
  window.OpenLogFile(WriteLog("f.log", NumberedLines(10)));
  EXPECT_TRUE(testing_support::WaitUntil([&] { return window.memLog->hasFocus(); }));
  for (QWidget* elsewhere :
       {static_cast<QWidget*>(window.ckbWordwrap), static_cast<QWidget*>(window.memNewLn),
        static_cast<QWidget*>(window.bbtnRefresh)}) {
    elsewhere->setFocus();
    ASSERT_TRUE(testing_support::WaitUntil([&] { return elsewhere->hasFocus(); }));
    window.bbtnRefreshClick();
    EXPECT_TRUE(window.memLog->hasFocus());
  }
  // Under the other policies the focus stays where it is.
  window.FCursorPos = cpAlwaysTop;
  window.ckbWordwrap->setFocus();
  ASSERT_TRUE(testing_support::WaitUntil([&] { return window.ckbWordwrap->hasFocus(); }));
  window.bbtnRefreshClick();
  EXPECT_TRUE(window.ckbWordwrap->hasFocus());
}

}  // namespace
