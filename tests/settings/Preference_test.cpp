/*
 * Drives the T_Preference dialog through its real widgets and compares Vemtra.ini, byte for byte,
 * with what the dialog should have left there. The fixture makes a temporary folder the working
 * directory, because that is where the dialog looks for the file. Typically a test writes the
 * file, builds the dialog and gives RunModal a callback that checks, types and clicks inside the
 * modal loop and closes the dialog at its end. The file and the values still held by the controls
 * are then checked after the loop. The layout test shows the dialog without a modal loop.
 */
#include "settings/u_Preference.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

#include "platform/CodePage.h"
#include "tests/support/Accessibility.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"
#include "toolkit/Application.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/SpinEdit.h"

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

// Differs from QDialog::Rejected (0) and QDialog::Accepted (1), so a timed-out dialog cannot pass
// for one that was closed.
constexpr int kNotClosed = 12345;

// Makes a folder the working directory for one test.
class ScopedWorkingDirectory {
 public:
  // The old directory is saved before the change. The working directory belongs to the whole
  // process, so nested guards must end in reverse order, as local variables do.
  explicit ScopedWorkingDirectory(const std::string& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
  // A copy would switch the directory back a second time when it is destroyed.
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Shows the dialog modally as the main window does; `whileOpen` runs inside its modal loop.
// A dialog that the test fails to close ends with kNotClosed instead of hanging the run.
int RunModal(T_Preference& dialog, const std::function<void()>& whileOpen) {
  // The global is set before exec(), as the dialog's code may reach the form through it.
  CurrentPreference = &dialog;
  bool ran = false;
  // A zero timer fires only once an event loop runs, which here is the one inside exec(). The
  // callback therefore finds the dialog already shown.
  QTimer::singleShot(0, &dialog, [&] {
    ran = true;
    whileOpen();
  });
  // With the dialog as context object, Qt drops this call when the dialog is destroyed first, so
  // the captured reference is not used after a normal close.
  QTimer::singleShot(60000, &dialog, [&] { dialog.done(kNotClosed); });
  const int result = dialog.exec();
  // Without this check, a dialog that closed before the timer fired would skip the callback's
  // expectations unnoticed.
  EXPECT_TRUE(ran);
  return result;
}

// Replaces the text by key events, one character at a time, so the spin edit's own input handling
// takes part. An empty text just leaves the edit cleared.
void Retype(toolkit::TSpinEdit* spin, const char* text) {
  spin->clear();
  QTest::keyClicks(spin, QString::fromUtf8(text));
}

// Gives the button the keyboard focus in the active dialog and presses the key there.
void PressOnFocused(T_Preference& dialog, QWidget* target, Qt::Key key) {
  // Qt gives keyboard focus only within the active window, so activation has to be complete before
  // setFocus can take effect.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  target->setFocus(Qt::TabFocusReason);
  // A failed ASSERT returns from this helper only; the calling callback carries on with its next
  // step.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return QApplication::focusWidget() == target; }));
  QTest::keyClick(target, key);
}

// GoogleTest builds a new fixture for each test, so no Vemtra.ini is left over from an earlier
// one.
class PreferenceDialog : public testing::Test {
 protected:
  // Must stay declared before cwd_: members are destroyed in reverse order, so the process leaves
  // the folder before its TempDir goes away.
  TempDir dir_;
  ScopedWorkingDirectory cwd_{dir_.Path()};
  std::string ini_ = dir_.File("Vemtra.ini");
};

// Item 1 and a rate of 5 are the defaults, and saving them untouched gives a new file with CRLF
// line ends.
TEST_F(PreferenceDialog, WithoutAFileShowsTheDefaultsAndOkCreatesIt) {
  T_Preference dialog;
  const int result = RunModal(dialog, [&] {
    EXPECT_TRUE(dialog.rdgCursorPos->Item(1)->isChecked());
    EXPECT_EQ(dialog.rdgCursorPos->Item(1)->text(), QStringLiteral("Always bottom."));
    EXPECT_EQ(dialog.speRefreshRate->text(), QStringLiteral("5"));
    // Showing the dialog must not create the file; only Ok does.
    EXPECT_FALSE(std::filesystem::exists(ini_));
    QTest::mouseClick(dialog.bbtnSaveAndReload, Qt::LeftButton);
  });
  // Ok ends with Rejected just as Cancel does. The result therefore cannot tell whether anything
  // was saved, and the tests look at the file for that.
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(ReadAll(ini_), "[APP]\r\nCURSORPOS=1\r\nREFRESH=5\r\n");
}

// Reading and writing are checked as a round trip: the file's text becomes control values, and
// pressing Ok at once writes those values back in the file's own style.
TEST_F(PreferenceDialog, ShowsTheFileAsTheControlsAllowAndOkWritesWhatTheyHold) {
  struct Case {
    const char* file;
    int shownIndex;
    const char* shownRate;
    const char* written;
  };
  // The radio group has items 0 to 2, so 7 is shown and saved as 2, while -5 becomes -1, no
  // selection. The rate is not limited that way: -3 stays -3. Quotes are stripped and "$0", X2 and
  // 0x10 are read as hexadecimal, giving 0, 2 and 16. Text that is no integer, such as 2.0, word
  // or nothing, gives the default. Saving keeps the spelling of keys, the spaces around values and
  // the kind of line end, but drops the quotes.
  const Case cases[] = {
      {"[APP]\r\nCURSORPOS=7\r\nREFRESH=2147483647\r\n", 2, "2147483647",
       "[APP]\r\nCURSORPOS=2\r\nREFRESH=2147483647\r\n"},
      {"[APP]\r\nCURSORPOS=-5\r\nREFRESH=-3\r\n", -1, "-3",
       "[APP]\r\nCURSORPOS=-1\r\nREFRESH=-3\r\n"},
      {"[app]\nCursorPos = \"$0\" \nrefresh=2.0\n", 0, "5", "[app]\nCursorPos = 0 \nrefresh=5\n"},
      {"[APP]\nCURSORPOS=X2\nREFRESH='0x10'\n", 2, "16", "[APP]\nCURSORPOS=2\nREFRESH=16\n"},
      {"[APP]\nCURSORPOS=word\nREFRESH=\n", 1, "5", "[APP]\nCURSORPOS=1\nREFRESH=5\n"},
  };
  for (const Case& c : cases) {
    // Names the file text in a failure message, since the cases share the same expectations.
    SCOPED_TRACE(c.file);
    // Has to come before the dialog is shown, and replaces what the previous case saved.
    dir_.Write("Vemtra.ini", c.file);
    T_Preference dialog;
    RunModal(dialog, [&] {
      EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), c.shownIndex);
      EXPECT_EQ(dialog.speRefreshRate->text(), QString::fromUtf8(c.shownRate));
      dialog.bbtnSaveAndReload->click();
    });
    EXPECT_EQ(ReadAll(ini_), c.written);
  }
}

// Text that is not an integer as a whole is saved as 0, not as the default 5: "2.5" gives 0, not
// 2, and "--1" gives 0. A single sign is accepted, and "+7" is saved without it.
TEST_F(PreferenceDialog, OkWritesTheRefreshTextByTheIntegerRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "0"}, {"2.5", "0"}, {"+7", "7"}, {"-3", "-3"}, {"--1", "0"}};
  for (const auto& [typed, written] : cases) {
    SCOPED_TRACE(typed);
    // From the second case on, this dialog starts from the file saved by the case before. That
    // does not matter, because both values are set anew before Ok.
    T_Preference dialog;
    RunModal(dialog, [&] {
      Retype(dialog.speRefreshRate, typed);
      // Item 0 is not the default, so CURSORPOS=0 in the file proves that the click was taken
      // over.
      dialog.rdgCursorPos->Item(0)->click();
      dialog.bbtnSaveAndReload->click();
    });
    EXPECT_EQ(ReadAll(ini_), std::string("[APP]\r\nCURSORPOS=0\r\nREFRESH=") + written + "\r\n");
  }
}

TEST_F(PreferenceDialog, EveryOtherWayOfClosingWritesNothingButKeepsTheValues) {
  // Differs from both the defaults (1 and 5) and the values entered below (2 and 12), so a wrong
  // write or a wrong read shows up.
  const std::string original = "[APP]\r\nCURSORPOS=0\r\nREFRESH=9\r\n";
  const std::pair<const char*, std::function<void(T_Preference&)>> ways[] = {
      {"Cancel", [](T_Preference& d) { QTest::mouseClick(d.bbtnCancel, Qt::LeftButton); }},
      {"close box", [](T_Preference& d) { d.close(); }},
      {"Enter on Cancel", [](T_Preference& d) { PressOnFocused(d, d.bbtnCancel, Qt::Key_Return); }},
  };
  for (const auto& [name, closeIt] : ways) {
    SCOPED_TRACE(name);
    // Written again for each way of closing, so that one failure does not carry over into the next
    // case.
    dir_.Write("Vemtra.ini", original);
    T_Preference dialog;
    const int result = RunModal(dialog, [&] {
      dialog.rdgCursorPos->Item(2)->click();
      Retype(dialog.speRefreshRate, "12");
      closeIt(dialog);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The entered 2 and 12 must not reach the file, although the controls still hold them after
    // the dialog has closed.
    EXPECT_EQ(ReadAll(ini_), original);
    // What the main window takes over afterwards.
    EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 2);
    EXPECT_EQ(dialog.speRefreshRate->Value(), 12);
  }

  // The next showing starts from the file again.
  T_Preference again;
  // A new dialog shows 0 and 9 from the file, not the 2 and 12 left in the closed ones.
  RunModal(again, [&] {
    EXPECT_EQ(again.rdgCursorPos->ItemIndex(), 0);
    EXPECT_EQ(again.speRefreshRate->Value(), 9);
    again.close();
  });
}

// Neither button is the default or the cancel button: Escape leaves the dialog open and Enter
// does nothing from the spin edit, while Enter on a focused button clicks it.
TEST_F(PreferenceDialog, EscapeDoesNothingAndEnterClicksTheFocusedButton) {
  const std::string original = "[APP]\r\nCURSORPOS=0\r\nREFRESH=9\r\n";
  dir_.Write("Vemtra.ini", original);
  T_Preference dialog;
  // Both flags start as false, so a callback that never reaches its checks fails the test.
  bool openAfterEscape = false;
  bool openAfterEnterInSpinEdit = false;
  const int result = RunModal(dialog, [&] {
    Retype(dialog.speRefreshRate, "12");
    // Escape is tried from the edit and from a button, as each handles keys in its own way before
    // the dialog sees them.
    PressOnFocused(dialog, dialog.speRefreshRate, Qt::Key_Escape);
    openAfterEscape = dialog.isVisible();
    PressOnFocused(dialog, dialog.bbtnCancel, Qt::Key_Escape);
    // Joined with the first result, so a dialog hidden by either Escape counts as a failure.
    openAfterEscape = openAfterEscape && dialog.isVisible();
    PressOnFocused(dialog, dialog.speRefreshRate, Qt::Key_Return);
    openAfterEnterInSpinEdit = dialog.isVisible();
    // Neither Escape nor Enter in the spin edit may have saved the typed 12; only the key press on
    // Ok below may.
    EXPECT_EQ(ReadAll(ini_), original);
    PressOnFocused(dialog, dialog.bbtnSaveAndReload, Qt::Key_Enter);  // the keypad's Enter
  });
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(openAfterEnterInSpinEdit);
  EXPECT_EQ(result, QDialog::Rejected);
  // The 12 also shows that the earlier Escape did not reset the typed text.
  EXPECT_EQ(ReadAll(ini_), "[APP]\r\nCURSORPOS=0\r\nREFRESH=12\r\n");
}

// A wheel turned over the dialog, the spin edit included, changes no value.
TEST_F(PreferenceDialog, TheWheelChangesNoValue) {
  dir_.Write("Vemtra.ini", "[APP]\r\nCURSORPOS=2\r\nREFRESH=9\r\n");
  T_Preference dialog;
  RunModal(dialog, [&] {
    for (QWidget* over :
         {static_cast<QWidget*>(dialog.speRefreshRate), static_cast<QWidget*>(dialog.GroupBox1),
          static_cast<QWidget*>(dialog.rdgCursorPos)}) {
      // The centre of the widget, in its own coordinates; the event also needs the same point in
      // screen coordinates.
      const QPointF inside(over->width() / 2.0, over->height() / 2.0);
      // One notch up is 120 and two notches down are -240. The unequal turns cannot cancel out: a
      // control that followed them would end one step away from its start.
      for (const int delta : {120, -240}) {
        QWheelEvent wheel(inside, over->mapToGlobal(inside), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once and straight to the widget, so the next turn begins after
        // this one has been handled.
        QApplication::sendEvent(over, &wheel);
      }
    }
    dialog.bbtnCancel->click();
  });
  EXPECT_EQ(dialog.speRefreshRate->Value(), 9);
  EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 2);
}

// A working folder deleted under the running program: reading gives the defaults without an
// error, writing fails with the write error naming the file it meant to write.
TEST_F(PreferenceDialog, ADeletedWorkingFolderReadsTheDefaultsAndCannotBeWritten) {
  // The system reports the working directory with symbolic links resolved, so the expected name
  // needs the canonical path.
  const std::string gone = std::filesystem::canonical(dir_.Path()).string() + "/gone";
  std::filesystem::create_directory(gone);
  // The folder must be entered while it still exists. When this guard ends it returns to the
  // fixture's folder, which is still there.
  ScopedWorkingDirectory inside(gone);
  std::filesystem::remove(gone);
  // The file name must keep the path of the deleted folder, since the error message below shows it
  // to the user.
  EXPECT_EQ(PreferencesFileName(), gone + "/Vemtra.ini");

  // Has to exist before Ok is clicked, so that the error box is answered and its text is recorded
  // in seen.
  testing_support::MessageBoxCloser closer;
  T_Preference dialog;
  const int result = RunModal(dialog, [&] {
    EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 1);
    EXPECT_EQ(dialog.speRefreshRate->text(), QStringLiteral("5"));
    dialog.bbtnSaveAndReload->click();
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !closer.seen.empty(); }));
    // A failed save leaves the dialog open, so the test has to close it with Cancel.
    EXPECT_TRUE(dialog.isVisible());
    dialog.bbtnCancel->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  ASSERT_EQ(closer.seen.size(), 1u);
  EXPECT_EQ(closer.seen[0].text,
            QString::fromStdString(gone) + QString::fromUtf8("/Vemtra.ini に書き込めません."));
  EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 1);
  EXPECT_EQ(dialog.speRefreshRate->Value(), 5);
  // The failed save must not create the folder anew.
  EXPECT_FALSE(std::filesystem::exists(gone));
}

// What a sighted user reads on the dialog, a screen reader reads too.
TEST_F(PreferenceDialog, EveryControlCanBeReadAloud) {
  T_Preference dialog;
  RunModal(dialog, [&] {
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // controls concerned with their shown and read texts.
    EXPECT_EQ(testing_support::UnreadableControls(&dialog), std::vector<std::string>());
    dialog.close();
  });
}

// The file is looked up at each showing rather than once per process: after the directory changes,
// the second dialog reads and writes the other folder's file.
TEST_F(PreferenceDialog, FollowsTheWorkingDirectory) {
  // Declared before the guard that enters it, so the process has left the folder when it is
  // destroyed.
  TempDir other;
  other.Write("Vemtra.ini", "[APP]\r\nCURSORPOS=0\r\nREFRESH=30\r\n");
  T_Preference first;
  RunModal(first, [&] { first.bbtnSaveAndReload->click(); });
  ASSERT_EQ(ReadAll(ini_), "[APP]\r\nCURSORPOS=1\r\nREFRESH=5\r\n");

  ScopedWorkingDirectory moved(other.Path());
  T_Preference second;
  RunModal(second, [&] {
    EXPECT_EQ(second.rdgCursorPos->ItemIndex(), 0);
    EXPECT_EQ(second.speRefreshRate->Value(), 30);
    Retype(second.speRefreshRate, "31");
    second.bbtnSaveAndReload->click();
  });
  EXPECT_EQ(ReadAll(other.File("Vemtra.ini")), "[APP]\r\nCURSORPOS=0\r\nREFRESH=31\r\n");
  // The second save must leave the first folder's file as it was.
  EXPECT_EQ(ReadAll(ini_), "[APP]\r\nCURSORPOS=1\r\nREFRESH=5\r\n");
}

// The [HISTORY] section must survive byte for byte, quotes and blank line included. CURSORPOS is
// missing from [APP], so Ok adds it after the section's last key, while REFRESH=1 stays in its
// place.
TEST_F(PreferenceDialog, LeavesTheHistoryOfASharedFileAlone) {
  const std::string shared =
      "[HISTORY]\r\nLIST=\"/var/log/a b.log\",/tmp/c.log\r\n\r\n[APP]\r\nREFRESH=1\r\n";
  dir_.Write("Vemtra.ini", shared);
  T_Preference dialog;
  RunModal(dialog, [&] {
    dialog.rdgCursorPos->Item(2)->click();
    dialog.bbtnSaveAndReload->click();
  });
  EXPECT_EQ(ReadAll(ini_),
            "[HISTORY]\r\nLIST=\"/var/log/a b.log\",/tmp/c.log\r\n\r\n[APP]\r\nREFRESH=1\r\n"
            "CURSORPOS=2\r\n");
}

TEST_F(PreferenceDialog, AFailedSaveShowsTheErrorAndStaysOpen) {
  // A folder in the file's place cannot be replaced, not even by the superuser.
  std::filesystem::create_directory(ini_);
  auto& application = toolkit::TApplication::Instance();
  // The counter belongs to the application's single instance and may already include boxes from
  // other tests, so only its increase is checked.
  const int boxesBefore = application.ErrorBoxesShown();
  QString boxText;
  QTimer closer;
  // Polls for the box, notes its text before clicking, since the click dismisses it, and then
  // presses its Ok.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QMessageBox* box = testing_support::VisibleMessageBox()) {
      boxText = box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });

  T_Preference dialog;
  const int result = RunModal(dialog, [&] {
    EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 1);  // reading still works
    EXPECT_EQ(dialog.speRefreshRate->text(), QStringLiteral("5"));
    dialog.rdgCursorPos->Item(0)->click();
    Retype(dialog.speRefreshRate, "8");
    // Started before the click, so the box can be answered even while the click is still waiting
    // for it.
    closer.start(10);
    dialog.bbtnSaveAndReload->click();
    // A noted text alone is not enough: the box must also be gone before the dialog behind it is
    // used again.
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return !boxText.isEmpty() && testing_support::VisibleMessageBox() == nullptr; }));
    closer.stop();
    EXPECT_TRUE(dialog.isVisible());
    // The entered values survive the failed save, so the user could try again.
    EXPECT_EQ(dialog.rdgCursorPos->ItemIndex(), 0);
    EXPECT_EQ(dialog.speRefreshRate->Value(), 8);
    dialog.bbtnCancel->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(application.ErrorBoxesShown(), boxesBefore + 1);
  EXPECT_EQ(boxText, QString::fromStdString(ini_) + QString::fromUtf8(" に書き込めません."));
  // The failed save must not have removed or replaced the folder.
  EXPECT_TRUE(std::filesystem::is_directory(ini_));
}

TEST_F(PreferenceDialog, HasTheFormsLayout) {
  T_Preference dialog;
  CurrentPreference = &dialog;
  dialog.show();
  // The window's final position and the widgets' geometry are settled only after it has been
  // exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  EXPECT_EQ(dialog.objectName(), QStringLiteral("_Preference"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vemtra Preference"));
  // With the 2-pixel frame on each side the window takes 378 x 253. On the 800 x 800 desktop, (800
  // - 378) / 2 = 211 and (800 - 253) / 2 = 273, with the half dropped, give the position checked
  // below.
  EXPECT_EQ(dialog.size(), QSize(374, 249));
  // Equal limits mean that the user cannot resize the dialog.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(dialog.font().family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(dialog.font().pixelSize(), 12);
  // Centred on the 800 x 800 offscreen desktop, its 2-pixel frame included.
  EXPECT_EQ(dialog.pos(), QPoint(211, 273));

  struct Placed {
    QWidget* widget;
    QWidget* parent;
    QRect geometry;
  };
  // Positions are relative to the parent named beside them. The page control and the panel fill
  // the form: 208 + 41 = 249 rows.
  const Placed placed[] = {
      {dialog.PageControl1, &dialog, {0, 0, 374, 208}},
      {dialog.rdgCursorPos, dialog.TabSheet1, {12, 8, 345, 81}},
      {dialog.GroupBox1, dialog.TabSheet1, {12, 100, 345, 65}},
      {dialog.speRefreshRate, dialog.GroupBox1, {44, 24, 53, 21}},
      {dialog.Panel1, &dialog, {0, 208, 374, 41}},
      {dialog.bbtnSaveAndReload, dialog.Panel1, {208, 8, 75, 25}},
      {dialog.bbtnCancel, dialog.Panel1, {292, 8, 75, 25}},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.widget->accessibleName().toStdString());
    // The parent is checked too, because the same rectangle under another parent would be a
    // different place on screen.
    EXPECT_EQ(p.widget->parentWidget(), p.parent);
    EXPECT_EQ(p.widget->geometry(), p.geometry);
    EXPECT_FALSE(p.widget->accessibleName().isEmpty());
  }

  // Labels take the size of their captions, so that no font cuts them off.
  for (QLabel* label : {dialog.Label1, dialog.Label2}) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_EQ(label->parentWidget(), dialog.GroupBox1);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_GE(label->height(), label->fontMetrics().height());
  }
  EXPECT_EQ(dialog.Label1->pos(), QPoint(12, 28));
  EXPECT_EQ(dialog.Label2->pos(), QPoint(104, 28));
  // The label grows with its font, so it is checked not to run under the spin edit, which begins
  // at 44.
  EXPECT_LE(dialog.Label1->geometry().right(), dialog.speRefreshRate->geometry().left());

  EXPECT_EQ(dialog.PageControl1->count(), 1);
  EXPECT_EQ(dialog.PageControl1->tabText(0), QStringLiteral("Preference"));
  EXPECT_EQ(dialog.rdgCursorPos->title(), QStringLiteral("Cursor position"));
  // Stops the test here when the count is wrong, before items 0 and 2 are read.
  ASSERT_EQ(dialog.rdgCursorPos->ItemCount(), 3);
  EXPECT_EQ(dialog.rdgCursorPos->Item(0)->text(), QStringLiteral("Always top."));
  EXPECT_EQ(dialog.rdgCursorPos->Item(2)->text(), QStringLiteral("Fix"));
  EXPECT_EQ(dialog.GroupBox1->title(), QStringLiteral("Refresh rate"));
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("rate:"));
  EXPECT_EQ(dialog.Label2->text(), QStringLiteral("sec"));
  EXPECT_EQ(dialog.bbtnSaveAndReload->text(), QStringLiteral("Ok"));
  EXPECT_EQ(dialog.bbtnCancel->text(), QStringLiteral("Cancel"));
  for (QPushButton* button : {dialog.bbtnSaveAndReload, dialog.bbtnCancel}) {
    // QDialog makes its push buttons auto-default unless told otherwise, and Enter in the spin
    // edit would then click one of them.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }

  // Tab walks the page control, the radio group, the spin edit, Cancel, Ok.
  const auto ownerOf = [&](QWidget* focused) -> QWidget* {
    // Innermost first: the page control holds the other two.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.rdgCursorPos, dialog.speRefreshRate,
                                                      dialog.bbtnCancel, dialog.bbtnSaveAndReload,
                                                      dialog.PageControl1}) {
      // Focus can sit on an inner widget, such as one radio button of the group; it is counted as
      // its owning control.
      if (w == focused || w->isAncestorOf(focused)) return w;
    }
    // A widget outside the list stands for itself and so shows up as a mismatch in the visited
    // order.
    return focused;
  };
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.PageControl1->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> visited{ownerOf(QApplication::focusWidget())};
  // Five presses after the starting entry give six entries; the last must be the page control
  // again, which proves that the order wraps round.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(ownerOf(QApplication::focusWidget()));
  }
  const std::vector<QWidget*> expected{dialog.PageControl1,      dialog.rdgCursorPos,
                                       dialog.speRefreshRate,    dialog.bbtnCancel,
                                       dialog.bbtnSaveAndReload, dialog.PageControl1};
  EXPECT_EQ(visited, expected);
}

}  // namespace
