// The plumbing every form shares: guarded handlers, centring, buttons, labels, the button-face
// background and captions with "&".
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "platform/Exception.h"
#include "tests/support/Accessibility.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Waiting.h"
#include "toolkit/Application.h"
#include "toolkit/Centring.h"
#include "toolkit/FormControls.h"
#include "toolkit/GuardedConnect.h"
#include "toolkit/Mnemonics.h"

namespace toolkit {
namespace {

using testing_support::ModalWatcher;
using testing_support::WaitUntil;

class Clicker : public QObject {
 public:
  int clicks = 0;
  void Click() { ++clicks; }
};

TEST(GuardedConnect, RunsTheHandlerAndShowsItsErrorInTheBox) {
  TApplication& application = TApplication::Instance();
  ModalWatcher closer([](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) box->button(QMessageBox::Ok)->click();
  });
  QPushButton button;
  Clicker clicker;
  GuardedConnect(&button, &QPushButton::clicked, &clicker, &Clicker::Click);
  GuardedConnect(&button, &QPushButton::clicked, &clicker, [] { throw Exception("cannot open"); });
  const int boxesBefore = application.ErrorBoxesShown();

  EXPECT_NO_THROW(button.click());
  EXPECT_EQ(clicker.clicks, 1);
  EXPECT_TRUE(WaitUntil([&] { return application.ErrorBoxesShown() == boxesBefore + 1; }));
}

TEST(GuardedConnect, EndsWithTheReceiver) {
  QPushButton button;
  int runs = 0;
  auto receiver = std::make_unique<QObject>();
  GuardedConnect(&button, &QPushButton::clicked, receiver.get(), [&runs] { ++runs; });
  button.click();
  receiver.reset();
  button.click();
  EXPECT_EQ(runs, 1);
}

TEST(CentreForm, CentresTheFrameOnTheScreen) {
  // The offscreen screen is 800 x 800 with no panels, and gives each window a 2-pixel frame.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
  struct Case {
    Centring rule;
    QSize size;
    QPoint frameTopLeft;
  };
  const Case cases[] = {
      {Centring::OnItsScreen, {612, 587}, {92, 104}},   // the main window
      {Centring::OnDesktop, {374, 249}, {211, 273}},    // the preferences dialog
      {Centring::OnDesktop, {494, 107}, {151, 344}},    // the about box without an appendix
      {Centring::OnDesktop, {494, 224}, {151, 286}},    // and with one
      {Centring::OnItsScreen, {375, 250}, {210, 273}},  // the odd half pixel goes right and down
      {Centring::OnDesktop, {1000, 900}, {-102, -52}},  // larger than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
    QWidget form;
    form.resize(c.size);
    form.move(5, 5);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    CentreForm(&form, c.rule);
    EXPECT_EQ(form.frameGeometry().topLeft(), c.frameTopLeft);
    EXPECT_EQ(form.size(), c.size);
  }
}

TEST(Mnemonics, MenuCaptionsShowAndScreenReadersReadTheTextAsItIs) {
  struct Case {
    const char* text;
    const char* menuCaption;  // what EscapeMnemonics makes of the text
    const char* readCaption;  // what WithoutMnemonics reads of the text taken as a caption
  };
  const Case cases[] = {
      {"plain.log", "plain.log", "plain.log"},
      {"Tom&Jerry.log", "Tom&&Jerry.log", "TomJerry.log"},
      {"a&&b", "a&&&&b", "a&b"},
      {"閉じる(&C)", "閉じる(&&C)", "閉じる(C)"},
      {"end&", "end&&", "end&"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(EscapeMnemonics(text), QString::fromUtf8(c.menuCaption)) << c.text;
    EXPECT_EQ(WithoutMnemonics(text), QString::fromUtf8(c.readCaption)) << c.text;
    // A menu caption made from the text reads as the text.
    EXPECT_EQ(WithoutMnemonics(EscapeMnemonics(text)), text) << c.text;
  }
}

TEST(MakeButton, LeavesEnterToTheFormAndReadsItsCaption) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  QPushButton* button = MakeButton(&dialog, QString::fromUtf8("閉じる(&C)"), QRect(10, 40, 75, 25));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  edit->setFocus();

  EXPECT_EQ(button->geometry(), QRect(10, 40, 75, 25));
  // A dialog's auto-default button would take Enter pressed in the edit.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(testing_support::ReadAloud(button), QString::fromUtf8("閉じる(C)"));
}

TEST(MakeLabel, ShowsPlainTextSizedToItInItsFont) {
  QWidget form;
  QFont bold = form.font();
  bold.setBold(true);
  const QString caption = QStringLiteral("<b>Tom & Jerry</b>");
  QLabel* plain = MakeLabel(&form, caption, QPoint(12, 28));
  QLabel* inBold = MakeLabel(&form, caption, QPoint(12, 48), bold);

  for (QLabel* label : {plain, inBold}) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(testing_support::ReadAloud(label), caption);
  }
  EXPECT_EQ(plain->pos(), QPoint(12, 28));
  // Wide enough for the tags themselves: they are shown, not taken as markup.
  EXPECT_GE(plain->width(), QFontMetrics(form.font()).horizontalAdvance(caption));
  EXPECT_GT(inBold->width(), plain->width());

  SetLabelText(plain, QStringLiteral("a much longer caption than before"));
  EXPECT_EQ(plain->size(), plain->sizeHint());
  EXPECT_EQ(plain->pos(), QPoint(12, 28));
}

TEST(UseButtonFaceBackground, PaintsTheViewInTheButtonFace) {
  QPlainTextEdit view;
  view.resize(120, 60);
  const QColor face = view.palette().color(QPalette::Button);
  ASSERT_NE(view.palette().color(QPalette::Base), face);  // else the test shows nothing
  UseButtonFaceBackground(&view);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QImage image = view.viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), face);
}

}  // namespace
}  // namespace toolkit
