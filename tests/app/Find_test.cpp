// Finding in the log: the Edit menu's commands, the find bar's keys and focus beside the
// window's own Escape and Enter, what a screen reader hears, highlights, and a search that goes
// on across a reload of a growing file.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ViewerFixture.h"
#include "tests/support/Accessibility.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/Waiting.h"
#include "toolkit/FindBar.h"
#include "toolkit/LogSearch.h"
#include "toolkit/LogView.h"

namespace {

using testing_support::PressKey;
using testing_support::ViewerTest;

QLineEdit* Field(T_Vemtra& window) {
  return window.barFind->findChild<QLineEdit*>(QStringLiteral("edtFind"));
}
QString Result(T_Vemtra& window) { return window.barFind->Result(); }

bool ResultBecomes(T_Vemtra& window, const char* text) {
  return testing_support::WaitUntil([&] { return Result(window) == QString::fromUtf8(text); });
}

// Closes any modal dialog a wrong key would open, so that the test goes on to see it.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++closed_;
        modal->close();
      }
    });
    timer_.start(5);
  }
  int Closed() const { return closed_; }

 private:
  QTimer timer_;
  int closed_ = 0;
};

TEST_F(ViewerTest, FindCommandsFollowPreferenceWithTheirKeysAndAreAlwaysEnabled) {
  T_Vemtra& window = Window();
  const QList<QAction*> items = window.Menu_Edit->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0], window.mitmPreference);
  EXPECT_TRUE(items[1]->isSeparator());
  const std::vector<std::pair<QAction*, const char*>> commands = {
      {window.mitmFind, "Find...|Ctrl+F"},
      {window.mitmFindNext, "Find Next|F3"},
      {window.mitmFindPrevious, "Find Previous|Shift+F3"}};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    QAction* item = commands[i].first;
    EXPECT_EQ(items[static_cast<qsizetype>(i) + 2], item);
    EXPECT_EQ(item->text() + u'|' + item->shortcut().toString(),
              QString::fromUtf8(commands[i].second));
  }
  // Enabled in every follow state.
  window.OpenLogFile(WriteLog("e.log", "a\r\n"));
  for (int step = 0; step < 2; ++step) {
    for (QAction* item : {window.mitmFind, window.mitmFindNext, window.mitmFindPrevious}) {
      EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    }
    window.bbtnStopLogingClick();
  }
}

TEST_F(ViewerTest, FindTakesTheWordAtTheCaretAndEnterWalksTheMatchesWithoutTheWindowSeeingIt) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("w.log", "alpha beta\r\nbeta gamma\r\n"));
  // Stopped, Enter on the window would click Open.
  window.bbtnStopLogingClick();
  window.activateWindow();
  window.memLog->SetSel(7, 7);
  window.mitmFind->trigger();
  QLineEdit* field = Field(window);
  ASSERT_TRUE(window.barFind->isVisible());
  EXPECT_EQ(field->text(), QStringLiteral("beta"));
  EXPECT_EQ(field->selectedText(), QStringLiteral("beta"));
  ASSERT_TRUE(testing_support::WaitUntil([&] { return field->hasFocus(); }));
  ASSERT_TRUE(ResultBecomes(window, "2 matches"));

  const ModalCloser closer;
  QSignalSpy opened(window.bbtnOpenLogFile, &QPushButton::clicked);
  struct Step {
    Qt::KeyboardModifiers modifiers;
    int selStart;
    const char* result;
  };
  const std::vector<Step> steps = {
      {Qt::NoModifier, 12, "2 of 2"},
      {Qt::NoModifier, 6, "1 of 2 (continued from the top)"},
      {Qt::ShiftModifier, 12, "2 of 2 (continued from the bottom)"},
      {Qt::ShiftModifier, 6, "1 of 2"},
  };
  for (const Step& step : steps) {
    PressKey(field, Qt::Key_Return, step.modifiers);
    EXPECT_EQ(window.memLog->SelStart(), step.selStart);
    EXPECT_EQ(window.memLog->SelEnd(), step.selStart + 4);
    EXPECT_EQ(Result(window), QString::fromUtf8(step.result));
  }
  // F3 and Shift+F3 do the same from the menu; the focus stays in the field.
  window.mitmFindNext->trigger();
  EXPECT_EQ(window.memLog->SelStart(), 12);
  window.mitmFindPrevious->trigger();
  EXPECT_EQ(window.memLog->SelStart(), 6);
  EXPECT_TRUE(field->hasFocus());
  // Enter on a check box of the bar finds too; it never reaches the window's default button.
  auto* matchCase = window.barFind->findChild<QCheckBox*>(QStringLiteral("ckbMatchCase"));
  matchCase->setFocus();
  PressKey(matchCase, Qt::Key_Enter);
  EXPECT_EQ(window.memLog->SelStart(), 12);
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(closer.Closed(), 0);
}

TEST_F(ViewerTest, EscapeClosesTheBarIntoTheLogViewAndLeavesTheWindowsEscapeAsItWas) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("x.log", "one two\r\n"));
  window.activateWindow();
  window.mitmFind->trigger();
  QLineEdit* field = Field(window);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return field->hasFocus(); }));
  PressKey(field, Qt::Key_Escape);
  EXPECT_FALSE(window.barFind->isVisible());
  EXPECT_TRUE(testing_support::WaitUntil([&] { return window.memLog->hasFocus(); }));
  EXPECT_EQ(window.FFollowState, lsFollowing);  // Stop was not clicked
  // Escape on a button of the bar closes it too.
  window.mitmFind->trigger();
  auto* next = window.barFind->findChild<QPushButton*>(QStringLiteral("btnFindNext"));
  next->setFocus();
  PressKey(next, Qt::Key_Escape);
  EXPECT_FALSE(window.barFind->isVisible());
  EXPECT_EQ(window.FFollowState, lsFollowing);
  // On the toolbar Escape still stops following.
  window.bbtnRefresh->setFocus();
  PressKey(window.bbtnRefresh, Qt::Key_Escape);
  EXPECT_EQ(window.FFollowState, lsStopped);
}

TEST_F(ViewerTest, BadPatternsGiveAResultText) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("b.log", "abc\r\n"));
  window.mitmFind->trigger();
  QLineEdit* field = Field(window);
  auto* regex = window.barFind->findChild<QCheckBox*>(QStringLiteral("ckbRegularExpression"));
  const std::vector<std::pair<QString, const char*>> cases = {
      {QString(), "Type the text to find"},
      {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "Not found"},
      {QStringLiteral("a(b"),
       "Invalid regular expression: missing closing parenthesis at offset 3"},
      {QString(QChar(0)) + u'a', "The text to find cannot hold a NUL character"},
  };
  window.barFind->layout()->activate();
  const int narrowest = window.barFind->minimumSizeHint().width();
  for (const auto& [pattern, expected] : cases) {
    regex->setChecked(pattern == QStringLiteral("a(b"));
    field->setText(pattern);
    window.mitmFindNext->trigger();
    EXPECT_EQ(Result(window), QString::fromUtf8(expected)) << pattern.toStdString();
    // A long result wraps inside the bar; it does not make the bar, and so the window, wider.
    window.barFind->layout()->activate();
    EXPECT_EQ(window.barFind->minimumSizeHint().width(), narrowest) << pattern.toStdString();
  }
  // A character the log's code page cannot hold is not turned into a '?' that finds.
  const testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  regex->setChecked(false);
  field->setText(QStringLiteral("caf\u00e9?"));
  window.mitmFindNext->trigger();
  EXPECT_EQ(Result(window),
            QStringLiteral("The text to find has characters the log's code page cannot hold"));
}

// What a screen reader hears, as its bridge is told.
std::vector<std::pair<QObject*, QAccessible::Event>>* heard = nullptr;
void Listen(QAccessibleEvent* event) {
  if (heard != nullptr) heard->emplace_back(event->object(), event->type());
}

TEST_F(ViewerTest, TheBarsControlsAreNamedAndItsResultIsAnnounced) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("a.log", "cat cat\r\n"));
  window.mitmFind->trigger();
  Field(window)->setText(QStringLiteral("cat"));
  ASSERT_TRUE(ResultBecomes(window, "2 matches"));
  EXPECT_EQ(testing_support::UnreadableControls(&window), std::vector<std::string>{});
  const std::vector<std::pair<const char*, const char*>> names = {
      {"edtFind", "Find"},
      {"btnFindNext", "Next"},
      {"btnFindPrevious", "Previous"},
      {"ckbMatchCase", "Match case"},
      {"ckbWholeWords", "Whole words"},
      {"ckbRegularExpression", "Regular expression"},
      {"btnFindClose", "Close find bar"},
      {"lblFindResult", "2 matches"}};
  for (const auto& [object, name] : names) {
    auto* widget = window.barFind->findChild<QWidget*>(QString::fromLatin1(object));
    ASSERT_NE(widget, nullptr) << object;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name),
              QString::fromUtf8(name))
        << object;
  }
  // The field's own clear button, an icon alone, is named too.
  auto* clear = Field(window)->findChild<QToolButton*>();
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name),
            QStringLiteral("Clear"));

  std::vector<std::pair<QObject*, QAccessible::Event>> events;
  heard = &events;
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&Listen);
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
  window.mitmFindNext->trigger();
  QAccessible::installUpdateHandler(previous);
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
  heard = nullptr;
  // The caret stood behind the end marker.
  const QString said = QStringLiteral("1 of 2 (continued from the top)");
  EXPECT_EQ(Result(window), said);
  QObject* label = window.barFind->findChild<QLabel*>(QStringLiteral("lblFindResult"));
  const auto told = [&](QObject* object, QAccessible::Event type) {
    return std::find(events.begin(), events.end(), std::make_pair(object, type)) != events.end();
  };
  EXPECT_TRUE(told(label, QAccessible::NameChanged));
  EXPECT_TRUE(told(Field(window), QAccessible::DescriptionChanged));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Field(window))->text(QAccessible::Description),
            said);
}

int HighlightedPixels(QWidget* viewport) {
  const QImage image = viewport->grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(255, 225, 90);
  }
  return count;
}

TEST_F(ViewerTest, MatchesInSightAreHighlightedWhileTheBarIsOpen) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("h.log", "one hit\r\nnone\r\nhit hit\r\n"));
  window.mitmFind->trigger();
  Field(window)->setText(QStringLiteral("hit"));
  const int withThree = HighlightedPixels(window.memLog->viewport());
  EXPECT_GT(withThree, 0);
  Field(window)->setText(QStringLiteral("one hit"));
  const int withOne = HighlightedPixels(window.memLog->viewport());
  EXPECT_GT(withOne, 0);
  Field(window)->setText(QStringLiteral("missing"));
  EXPECT_EQ(HighlightedPixels(window.memLog->viewport()), 0);
  Field(window)->setText(QStringLiteral("hit"));
  window.barFind->Close();
  EXPECT_EQ(HighlightedPixels(window.memLog->viewport()), 0);
}

// The log grows while a search is open: the reload keeps the bar, its text and its count,
// counts only what came after the kept part, and the caret goes where the policy puts it.
TEST_F(ViewerTest, ASearchGoesOnAcrossAReload) {
  std::string lines;
  for (int i = 0; i < 200000; ++i)
    lines += "entry " + std::to_string(i) + (i % 10 == 0 ? " hit\r\n" : "\r\n");
  const std::string path = WriteLog("g.log", lines);
  T_Vemtra& window = Window();
  window.OpenLogFile(path);
  window.mitmFind->trigger();
  Field(window)->setText(QStringLiteral("hit"));
  ASSERT_TRUE(ResultBecomes(window, "20,000 matches"));
  window.mitmFindNext->trigger();
  EXPECT_EQ(Result(window), QStringLiteral("1 of 20,000 (continued from the top)"));

  std::ofstream(path, std::ios::app) << "late hit\r\nlate hit hit\r\n";
  window.bbtnRefreshClick();
  // The counts before the new part stand; counting goes on from there.
  const toolkit::MatchCounter::Progress kept = window.findChild<toolkit::LogSearch*>()->Counted();
  EXPECT_GT(kept.reached, lines.size() / 2);
  EXPECT_LE(kept.reached, lines.size());
  EXPECT_TRUE(window.barFind->isVisible());
  EXPECT_EQ(Field(window)->text(), QStringLiteral("hit"));
  ASSERT_TRUE(ResultBecomes(window, "20,003 matches"));
  // Under the default policy the caret stands behind the end marker.
  EXPECT_EQ(static_cast<std::size_t>(window.memLog->SelStart()), window.memLog->StoredSize());
  window.mitmFindPrevious->trigger();
  EXPECT_EQ(Result(window), QStringLiteral("20,003 of 20,003"));
}

}  // namespace

namespace {

// Typing in the log view moves the store's gap into the text: the count is made again from the
// typed line, and matches are found on both sides of the gap and across it.
TEST_F(ViewerTest, TypingWhileTheBarIsOpenCountsAgainAndFindsAcrossTheGap) {
  T_Vemtra& window = Window();
  window.OpenLogFile(WriteLog("t.log", "alpha beta\r\nbeta alpha\r\n"));
  window.bbtnStopLogingClick();
  window.mitmFind->trigger();
  Field(window)->setText(QStringLiteral("alpha"));
  ASSERT_TRUE(ResultBecomes(window, "2 matches"));
  window.memLog->SetSel(8, 8);
  window.memLog->InsertText("alp");  // "alpha bealpta": the gap now stands behind "alp"
  window.memLog->InsertText("ha");   // "alpha bealphata"
  ASSERT_TRUE(ResultBecomes(window, "3 matches"));
  window.memLog->SetSel(1, 1);
  window.mitmFindNext->trigger();
  EXPECT_EQ(window.memLog->SelStart(), 8);
  EXPECT_EQ(window.memLog->SelectedText(), "alpha");
  EXPECT_EQ(Result(window), QStringLiteral("2 of 3"));
  window.mitmFindNext->trigger();
  EXPECT_EQ(window.memLog->SelStart(), 22);
  EXPECT_EQ(Result(window), QStringLiteral("3 of 3"));
}

}  // namespace
