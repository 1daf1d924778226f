#include "toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <filesystem>
#include <functional>

#include "platform/ProcessPaths.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Fonts.h"

namespace toolkit {
namespace {

using testing_support::ModalWatcher;

// Labels and patterns alternate, separated by bars: eight parts make four entries.
constexpr const char* kLogFilter = "Log File|*.log|Text File|*.txt|Dat File|*.dat|All|*.*";

class OpenDialog : public ::testing::Test {
 protected:
  // setPath acts on the whole process and only on QSettings objects created later, so it has to
  // come before the dialog runs.
  void SetUp() override {
    // Qt's file dialog keeps its history in the user's settings; keep it in the test folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings.Path()));
    dialog.Filter = kLogFilter;
    dialog.DefaultExt = "log";
    dialog.InitialDir = "%windir%";
  }

  // Runs the dialog and lets `drive` act on the Qt dialog once it is up.
  bool Run(const std::function<void(QFileDialog*)>& drive) {
    // Lets drive act only once per run, even if the watcher reports the dialog again. It also
    // shows afterwards that a file dialog really came up, since otherwise the checks inside drive
    // would be skipped unnoticed.
    bool driven = false;
    ModalWatcher watcher([&](QWidget* modal) {
      auto* fileDialog = qobject_cast<QFileDialog*>(modal);
      if (fileDialog == nullptr || driven) return;
      driven = true;
      drive(fileDialog);
    });
    const bool confirmed = dialog.Execute(nullptr);
    EXPECT_TRUE(driven);
    return confirmed;
  }

  // Types a name into the dialog's name field, as a user does: `selectFile` leaves the field
  // alone once it has the focus, which the shown dialog gives it sooner or later.
  static void TypeName(QFileDialog* d, const QString& name) {
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
  }

  // Types a name in the dialog's folder and confirms it.
  bool Choose(const std::string& folder, const std::string& name) {
    return Run([&](QFileDialog* d) {
      d->setDirectory(QString::fromStdString(folder));
      TypeName(d, ToQString(name));
      static_cast<QDialog*>(d)->accept();  // as the Open button does
    });
  }

  // Kept apart from the folder of chosen files, so that whatever turns up here was written as
  // settings.
  testing_support::TempDir settings;
  testing_support::TempDir files;
  TOpenDialog dialog;
};

// The initial folder "%windir%" set by the fixture is expected to end up as the working directory.
// The callback rejects the dialog, so the run returns false and the file name stays empty.
TEST_F(OpenDialog, OffersTheFiltersAndStartsInTheWorkingDirectory) {
  QStringList filters;
  QString selected;
  QString directory;
  EXPECT_FALSE(Run([&](QFileDialog* d) {
    filters = d->nameFilters();
    selected = d->selectedNameFilter();
    directory = d->directory().absolutePath();
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    d->reject();
  }));
  // The last pattern, "*.*", is expected as "*", which in Qt also matches names without a dot.
  EXPECT_EQ(filters,
            (QStringList{QStringLiteral("Log File (*.log)"), QStringLiteral("Text File (*.txt)"),
                         QStringLiteral("Dat File (*.dat)"), QStringLiteral("All (*)")}));
  EXPECT_EQ(selected, QStringLiteral("Log File (*.log)"));
  EXPECT_EQ(directory, QDir::currentPath());
  EXPECT_EQ(dialog.FileName, "");
}

TEST_F(OpenDialog, FilterIndexSelectsAndReportsTheEntry) {
  dialog.FilterIndex = 2;
  ASSERT_TRUE(Run([&](QFileDialog* d) {
    EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Text File (*.txt)"));
    d->selectNameFilter(QStringLiteral("All (*)"));
    d->setDirectory(QString::fromStdString(files.Path()));
    TypeName(d, QStringLiteral("a.txt"));
    static_cast<QDialog*>(d)->accept();
  }));
  EXPECT_EQ(dialog.FilterIndex, 4);
}

TEST_F(OpenDialog, DefaultExtensionOnlyForNamesWithoutOne) {
  // This file has to exist before the dialog runs. Its name has no extension, as "new" has none,
  // but it is expected back unchanged because it names an existing file, while "new" becomes
  // "new.log".
  files.Write("syslog", "existing file without an extension\n");
  struct Case {
    std::string typed;
    std::string chosen;
  };
  const Case cases[] = {
      {"new", "new.log"},
      {"notes.txt", "notes.txt"},
      {"syslog", "syslog"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Choose(files.Path(), c.typed)) << c.typed;
    EXPECT_EQ(dialog.FileName, files.File(c.chosen));
  }
}

TEST_F(OpenDialog, ChoosingAFileKeepsTheWorkingDirectoryAndTheNextRunStartsThere) {
  const std::string before = platform::CurrentDirectory();
  ASSERT_TRUE(Choose(files.Path(), "app.log"));
  EXPECT_EQ(platform::CurrentDirectory(), before);

  QString directory;
  EXPECT_FALSE(Run([&](QFileDialog* d) {
    directory = d->directory().absolutePath();
    d->reject();
  }));
  // InitialDir is still "%windir%", yet the second run opens in the folder of the file confirmed
  // before.
  EXPECT_EQ(directory.toStdString(), files.Path());
  EXPECT_EQ(dialog.FileName, files.File("app.log"));  // a cancelled run changes nothing
}

// The program writes nothing but its two INI files: Qt's file dialog keeps its state (history,
// last folder, view) in Qt's own settings file, and must not write it.
TEST_F(OpenDialog, WritesNoSettingsFileOfQts) {
  // One confirmed and one cancelled run, so both ways of closing the dialog are covered.
  ASSERT_TRUE(Choose(files.Path(), "app.log"));
  EXPECT_FALSE(Run([](QFileDialog* d) { d->reject(); }));
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(settings.Path())) {
    written.push_back(entry.path().string());
  }
  // Comparing with an empty list, rather than checking a flag, makes a failure print the paths of
  // the stray files.
  EXPECT_EQ(written, std::vector<std::string>());
}

TEST(FontDialog, StartsFromItsFontAndKeepsTheConfirmedOne) {
  InstallFontSubstitutions();
  TFontDialog dialog;
  dialog.Font = MakeFont(kProportionalGothic, 12);
  QString startFamily;
  // Captured by reference, so flipping it between the runs makes the same watcher cancel the first
  // and confirm the second.
  bool cancel = true;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* fontDialog = qobject_cast<QFontDialog*>(modal);
    if (fontDialog == nullptr) return;
    startFamily = fontDialog->currentFont().family();
    if (cancel) {
      fontDialog->reject();
      return;
    }
    QFont larger = fontDialog->currentFont();
    larger.setPointSize(20);
    fontDialog->setCurrentFont(larger);
    fontDialog->accept();
  });
  EXPECT_FALSE(dialog.Execute(nullptr));
  // The dialog shows the substituted family, while the cancelled run leaves the requested name in
  // Font.
  EXPECT_EQ(startFamily, QStringLiteral("IPAPGothic"));
  EXPECT_EQ(dialog.Font.family(), Utf8(kProportionalGothic));

  cancel = false;
  ASSERT_TRUE(dialog.Execute(nullptr));
  // QFontInfo gives the family actually used, so this holds whether Font carries the requested
  // name or its substitute.
  EXPECT_EQ(QFontInfo(dialog.Font).family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(dialog.Font.pointSize(), 20);
}

// As the platform's font dialog does, the dialog offers the text colour in a list beside the
// font choice, among the effects: the sixteen standard colours, starting from Color.
TEST(FontDialog, OffersTheTextColourInAListBesideTheFontChoice) {
  InstallFontSubstitutions();
  TFontDialog dialog;
  dialog.Font = MakeFont(kProportionalGothic, 12);
  EXPECT_EQ(dialog.Color, QColor(Qt::black));
  ASSERT_EQ(TFontDialog::Colors().size(), 16u);

  QStringList names;
  QString start;
  bool besideTheEffects = false;
  QString labelText;
  QString pick = QStringLiteral("Maroon");
  bool confirm = true;
  // One watcher serves all three runs. It reads pick and confirm by reference, so changing them
  // before Execute steers the next run.
  ModalWatcher watcher([&](QWidget* modal) {
    auto* fontDialog = qobject_cast<QFontDialog*>(modal);
    if (fontDialog == nullptr) return;
    auto* colours = fontDialog->findChild<QComboBox*>(QStringLiteral("Color"));
    // Without the list there is nothing to pick. Rejecting ends the modal loop, so the test fails
    // at its assertion instead of hanging.
    if (colours == nullptr) {
      fontDialog->reject();
      return;
    }
    // Cleared on each run, or the entries of earlier runs would add to the count checked at the
    // end.
    names.clear();
    for (int i = 0; i < colours->count(); ++i) names.push_back(colours->itemText(i));
    start = colours->currentText();
    // A check box under the same parent shows that the list sits in the group of effects.
    besideTheEffects = colours->parentWidget()->findChild<QCheckBox*>() != nullptr;
    // The label is found through its buddy, the widget that its shortcut key moves the focus to.
    for (QLabel* label : fontDialog->findChildren<QLabel*>()) {
      if (label->buddy() == colours) labelText = label->text();
    }
    // Picked before the dialog closes in either way, so a cancelled run also has a changed choice
    // to discard.
    colours->setCurrentIndex(colours->findText(pick));
    if (confirm) {
      fontDialog->accept();
    } else {
      fontDialog->reject();
    }
  });

  ASSERT_TRUE(dialog.Execute(nullptr));
  EXPECT_EQ(names, QStringLiteral("Black Maroon Green Olive Navy Purple Teal Gray Silver Red "
                                  "Lime Yellow Blue Fuchsia Aqua White")
                       .split(u' '));
  EXPECT_EQ(start, QStringLiteral("Black"));
  EXPECT_TRUE(besideTheEffects);
  EXPECT_EQ(labelText, QStringLiteral("&Color:"));
  EXPECT_EQ(dialog.Color, QColor(0x80, 0x00, 0x00));

  // Cancelling keeps the colour; the next run starts from the one confirmed.
  pick = QStringLiteral("Aqua");
  confirm = false;
  EXPECT_FALSE(dialog.Execute(nullptr));
  EXPECT_EQ(start, QStringLiteral("Maroon"));
  EXPECT_EQ(dialog.Color, QColor(0x80, 0x00, 0x00));

  // A starting colour that is none of the sixteen is offered as "Custom" and kept.
  dialog.Color = QColor(0x12, 0x34, 0x56);
  pick = QStringLiteral("Custom");
  confirm = true;
  ASSERT_TRUE(dialog.Execute(nullptr));
  // The sixteen standard colours and the added "Custom" entry.
  EXPECT_EQ(names.size(), 17);
  EXPECT_EQ(start, QStringLiteral("Custom"));
  EXPECT_EQ(dialog.Color, QColor(0x12, 0x34, 0x56));
}

}  // namespace
}  // namespace toolkit
