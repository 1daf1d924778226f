#include "toolkit/Application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <stdexcept>

#include "platform/Exception.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/Waiting.h"
#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

using testing_support::MessageBoxCloser;
using testing_support::ModalWatcher;
using testing_support::SeenBox;
using testing_support::WaitUntil;

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},          {".", "."},       {"abc", "abc."},
      {"abc.", "abc."},  {"abc!", "abc!"},  // '!' sorts before '.'
      {"abc ", "abc "},                     // so does a space
      {"dir/", "dir/."},                    // '/' sorts after
      {"失敗", "失敗."},                    // a multi-byte last character always does
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TApplication::ErrorBoxText(c.message), c.shown) << c.message;
  }
}

TEST(ErrorBoxText, DoubleByteLastCharacterUnderShiftJis) {
  testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  // "。" is 0x81 0x42 in Shift-JIS: a full stop of its own, still a character after ".".
  EXPECT_EQ(TApplication::ErrorBoxText("\x83\x47\x83\x89\x81\x5B"), "\x83\x47\x83\x89\x81\x5B.");
  EXPECT_EQ(TApplication::ErrorBoxText("\x81\x42"), "\x81\x42.");
}

TEST(Guard, ShowsTheErrorBoxAfterTheHandlerReturnedAndGoesOn) {
  TApplication& application = TApplication::Instance();
  application.SetTitle("MIRO FEN Vemtra");
  const int boxesBefore = application.ErrorBoxesShown();
  MessageBoxCloser closer;

  // The steps before the failing one stay done, and the error does not leave the guard.
  bool stepBeforeRan = false;
  EXPECT_NO_THROW(application.Guard([&] {
    stepBeforeRan = true;
    throw Exception("ファイルがありません");
  }));
  EXPECT_TRUE(stepBeforeRan);
  // Nothing is shown from inside the failing handler.
  EXPECT_EQ(application.ErrorBoxesShown(), boxesBefore);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  ASSERT_TRUE(WaitUntil([&] { return closer.seen.size() == 1; }));
  EXPECT_EQ(application.ErrorBoxesShown(), boxesBefore + 1);
  const SeenBox& box = closer.seen.front();
  EXPECT_EQ(box.title, QStringLiteral("MIRO FEN Vemtra"));
  EXPECT_EQ(box.text, Utf8("ファイルがありません."));
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.modal);

  // The program goes on: a later handler runs normally and raises no box.
  bool ran = false;
  application.Guard([&] { ran = true; });
  EXPECT_TRUE(ran);
  ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(application.ErrorBoxesShown(), boxesBefore + 1);
}

TEST(Guard, ShowsStandardAndUnknownErrorsToo) {
  TApplication& application = TApplication::Instance();
  MessageBoxCloser closer;
  application.Guard([] { throw std::runtime_error("disk full"); });
  application.Guard([] { throw 42; });
  ASSERT_TRUE(WaitUntil([&] { return closer.seen.size() == 2; }));
  // The second box comes up inside the first one's loop, on top of it, and closes first.
  EXPECT_EQ(closer.seen[0].text, Utf8("不明なエラーが発生しました."));
  EXPECT_EQ(closer.seen[1].text, QStringLiteral("disk full."));
}

TEST(ShowException, CaptionsTheBoxWithTheTitleInTheActiveCodePage) {
  testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  TApplication& application = TApplication::Instance();
  const std::string previousTitle = application.Title();
  application.SetTitle("\x83\x65\x83\x58\x83\x67");  // "テスト"
  MessageBoxCloser closer;
  application.ShowException(Exception("\x83\x47\x83\x89\x81\x5B"));  // "エラー"
  ASSERT_EQ(closer.seen.size(), 1U);
  EXPECT_EQ(closer.seen[0].title, Utf8("テスト"));
  EXPECT_EQ(closer.seen[0].text, Utf8("エラー."));
  application.SetTitle(previousTitle);
}

// An error text quotes outside text (file names, system error texts): the box shows it as it
// is, never as markup.
TEST(ShowException, ShowsTheMessageAsPlainText) {
  TApplication& application = TApplication::Instance();
  Qt::TextFormat format = Qt::AutoText;
  Qt::TextFormat labelFormat = Qt::AutoText;
  QString text;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    format = box->textFormat();
    text = box->text();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelFormat = label->textFormat();
    }
    box->button(QMessageBox::Ok)->click();
  });
  application.ShowException(Exception("/tmp/a<b>x</b>&amp;.log"));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(labelFormat, Qt::PlainText);
  EXPECT_EQ(text, QStringLiteral("/tmp/a<b>x</b>&amp;.log."));
}

}  // namespace
}  // namespace toolkit
