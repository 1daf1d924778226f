/*
 * Tests T_MRFGUICommonAboutForm directly, without the component that normally fills it. A form
 * first holds its design values; texts, picture and addresses are set next, and showing it then
 * fills the labels, shortens the window, moves the labels and centres the result. Most checks
 * therefore run inside ShowAndInspect, while exec() is still blocking. Tests that send keys queue
 * their steps with a timer before calling exec(). Version texts come from the program named by a
 * ScopedExecutable, which must live until the dialog has closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <string>

#include "common/about/ApplicationIcon.h"
#include "common/about/MRFGUICommonAboutForm.h"
#include "platform/CodePage.h"
#include "tests/about/AboutTestSupport.h"
#include "tests/support/Accessibility.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Memo.h"

namespace {

using about_test::ScopedExecutable;
using about_test::WhileModal;
using Form = T_MRFGUICommonAboutForm;

// Receives the addresses the desktop is asked to open, instead of a web browser.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // QDesktopServices calls the handler by its method name, so Open has to be known to the
  // meta-object system. Only https is diverted; an address with another scheme would still go to
  // the desktop.
  UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
  // The registration is global and holds a plain pointer, so it has to end before this object
  // does.
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
  Q_INVOKABLE void Open(const QUrl& url) { opened.append(url.toString()); }
  QStringList opened;
};

// One solid colour, so that the single pixel at (0, 0) is enough to tell this picture from the
// application icon.
QPixmap RedPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::red);
  return picture;
}

// The expected window title. The fixed part begins with a blank, so an empty name gives a title
// that starts with one.
QString Caption(const char* utf8ProductName) {
  return toolkit::Utf8(utf8ProductName) + toolkit::Utf8(" のバージョン情報");
}

class AboutDialog : public ::testing::Test {
 protected:
  // The icon belongs to the whole process; TearDown clears it so that later tests do not inherit
  // it.
  void SetUp() override { QApplication::setWindowIcon(ApplicationIcon()); }
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }

  // Shows the dialog modally and inspects it while it is open.
  static void ShowAndInspect(Form& form, const std::function<void(Form&)>& inspect) {
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(WhileModal<Form>([&] { form.exec(); }, inspect));
  }
};

// The form is not shown here, so these are the values from its construction, before any show step
// has changed them.
TEST_F(AboutDialog, StartsFromItsDesign) {
  Form form;
  EXPECT_EQ(form.objectName(), QStringLiteral("_MRFGUICommonAboutForm"));
  EXPECT_EQ(form.windowTitle(), Caption("ProgramName"));
  EXPECT_EQ(form.size(), QSize(494, 224));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  // The icon ends at 60, and with a gap of 12 the labels start at 72.
  EXPECT_EQ(form.imgAppIcon->geometry(), QRect(12, 12, 48, 48));
  EXPECT_TRUE(form.imgAppIcon->pixmap().isNull());

  const std::pair<QLabel*, int> labels[] = {{form.lblProductName, 12},
                                            {form.lblProductVersion, 32},
                                            {form.lblCompanyName, 52},
                                            {form.lblCopyright, 72}};
  for (const auto& [label, top] : labels) {
    EXPECT_EQ(label->pos(), QPoint(72, top)) << label->objectName().toStdString();
    // Until the form is shown the labels carry their own object names as placeholders. Other tests
    // use this to see whether the show steps ran.
    EXPECT_EQ(label->text(), label->objectName());
    // The labels fit their text exactly, so a new text has to resize them.
    EXPECT_EQ(label->size(), label->sizeHint());
  }
  EXPECT_TRUE(form.lblProductName->font().bold());
  EXPECT_FALSE(form.lblProductVersion->font().bold());

  // The right edge is 12 + 469 = 481, the same as that of the buttons at 334 + 147. The lower edge
  // is 211, which leaves 13 pixels below it.
  EXPECT_EQ(form.memAppendix->geometry(), QRect(12, 108, 469, 103));
  EXPECT_TRUE(form.memAppendix->isReadOnly());
  EXPECT_FALSE(form.memAppendix->WordWrap());
  EXPECT_EQ(form.memAppendix->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.memAppendix->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Tab skips the appendix and moves among the three buttons.
  EXPECT_FALSE(form.memAppendix->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(form.memAppendix->Text(), "");

  const std::tuple<QPushButton*, const char*, int> buttons[] = {
      {form.btnClose, "閉じる(&C)", 8},
      {form.btnJumpToUserRegSite, "ユーザー登録ページへ(&R)", 40},
      {form.btnContactSite, "お問い合せフォームへ(&T)", 72}};
  // The lowest button ends at 72 + 25 = 97, so all three still fit when the window is shortened to
  // 107.
  for (const auto& [button, caption, top] : buttons) {
    EXPECT_EQ(button->text(), toolkit::Utf8(caption));
    EXPECT_EQ(button->geometry(), QRect(334, top, 147, 25));
    EXPECT_TRUE(button->isEnabled());
    // With no default button, Enter goes to whichever button has the focus.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }
  EXPECT_EQ(form.btnClose->nextInFocusChain(), form.btnJumpToUserRegSite);
  EXPECT_EQ(form.btnJumpToUserRegSite->nextInFocusChain(), form.btnContactSite);
}

TEST_F(AboutDialog, ShortensWithoutAnAppendixAndMovesLabelsWithoutAPicture) {
  struct Case {
    const char* appendix;
    bool picture;
    int height;
    int labelLeft;
    QPoint place;  // centred with its final size, 2-pixel frame included, on 800 x 800
  };
  // Worked out for x: 494 + 4 = 498, and (800 - 498) / 2 = 151. For y: 107 + 4 = 111 gives 344
  // after rounding down, and 224 + 4 = 228 gives 286. The second case shows that an appendix of
  // blanks and line breaks counts as none.
  const Case cases[] = {
      {"", false, 107, 12, {151, 344}},
      {"  \r\n \t\r\n\r\n", true, 107, 72, {151, 344}},
      {"Registered to: someone", false, 224, 12, {151, 286}},
      {"Registered to: someone", true, 224, 72, {151, 286}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("appendix \"") + c.appendix + "\", picture " +
                 (c.picture ? "yes" : "no"));
    // A fresh form for each case, because showing one changes its height and its label positions.
    Form form;
    if (c.picture) form.imgAppIcon->setPixmap(RedPicture());
    form.AddAppendixText(c.appendix);
    ShowAndInspect(form, [&](Form& shown) {
      EXPECT_EQ(shown.height(), c.height);
      EXPECT_EQ(shown.width(), 494);
      EXPECT_EQ(shown.memAppendix->isVisible(), c.height == 224);
      EXPECT_EQ(shown.imgAppIcon->isVisible(), c.picture);
      for (QLabel* label : {shown.lblProductName, shown.lblProductVersion, shown.lblCompanyName,
                            shown.lblCopyright}) {
        EXPECT_EQ(label->x(), c.labelLeft);
      }
      // Buttons keep their places.
      EXPECT_EQ(shown.btnContactSite->geometry(), QRect(334, 72, 147, 25));
      // Shows that centring comes after shortening: a box of 107 placed by its design height would
      // be at y 286 and not at 344.
      EXPECT_EQ(shown.pos(), c.place);
    });
  }
}

TEST_F(AboutDialog, AppendixTrimsOnlyTheEndsOfTheWholeText) {
  Form form;
  // 400 wide letters cannot fit in a box of 469 pixels, so without wrapping there must be
  // something to scroll.
  const std::string wide(400, 'W');
  form.AddAppendixText(" \t first line\r\n  second line\r\n\r\n" + wide + "\r\n\r\n  ");
  // The blanks in front and the extra break and blanks behind are gone. The indent of the second
  // line and the empty line are inside the text and stay.
  EXPECT_EQ(form.memAppendix->Text(), "first line\r\n  second line\r\n\r\n" + wide + "\r\n");
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_TRUE(shown.memAppendix->isVisible());
    // The first line, the second, the empty one and the wide one; the final break does not start a
    // fifth.
    EXPECT_EQ(shown.memAppendix->LineCount(), 4);
    // Not wrapped: the wide line is reached by scrolling sideways.
    EXPECT_GT(shown.memAppendix->horizontalScrollBar()->maximum(), 0);
  });
}

TEST_F(AboutDialog, EnablesRegistrationOnlyWithAnAddressAndTheFlag) {
  struct Case {
    const char* url;
    // nullopt means that EnableRegSiteButton is not called at all, which is different from calling
    // it with false.
    std::optional<bool> flag;
    bool enabled;
  };
  // An empty address disables the button whatever the flag says. With an address the button is
  // enabled unless the flag was set to false, so leaving the flag out counts as true.
  const Case cases[] = {
      {"", std::nullopt, false},
      {"", true, false},
      {"", false, false},
      {"https://www.mirofen.example/r", std::nullopt, true},
      {"https://www.mirofen.example/r", true, true},
      {"https://www.mirofen.example/r", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("url \"") + c.url + "\", flag " +
                 (c.flag ? (*c.flag ? "true" : "false") : "none"));
    Form form;
    form.SetRegisterPageURL(c.url);
    if (c.flag) form.EnableRegSiteButton(*c.flag);
    ShowAndInspect(form, [&](Form& shown) {
      EXPECT_EQ(shown.btnJumpToUserRegSite->isEnabled(), c.enabled);
      // No inquiry address was set, yet the contact button stays enabled.
      EXPECT_TRUE(shown.btnContactSite->isEnabled());
      EXPECT_TRUE(shown.btnClose->isEnabled());
    });
  }
}

TEST_F(AboutDialog, LinkButtonsOpenTheirPagesAndTheDialogStays) {
  // Declared before the form, so that it is destroyed after it and still receives whatever the
  // form opens.
  UrlRecorder browser;
  Form form;
  form.SetRegisterPageURL("https://www.mirofen.example/service/register/index.cgi");
  form.SetInquiryPageURL("https://www.mirofen.example/inquiry/index.html");
  ShowAndInspect(form, [&](Form& shown) {
    shown.btnJumpToUserRegSite->click();
    shown.btnContactSite->click();
    EXPECT_TRUE(shown.isVisible());
  });
  // The list is compared in click order, so swapped addresses would fail as well as missing ones.
  EXPECT_EQ(browser.opened,
            QStringList({QStringLiteral("https://www.mirofen.example/service/register/index.cgi"),
                         QStringLiteral("https://www.mirofen.example/inquiry/index.html")}));
}

TEST_F(AboutDialog, ClosesByTheCloseButtonButNotByEscape) {
  Form form;
  int result = -1;
  bool stayedOpenAfterEscape = false;
  // exec() blocks, so the steps are queued first and run once its event loop has started.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(testing_support::WaitUntil([&] { return form.isVisible(); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the form, so the test does not depend on the window being active. sendEvent
    // returns after the key has been handled, so the visibility can be read at once.
    QApplication::sendEvent(&form, &escape);
    stayedOpenAfterEscape = form.isVisible();
    // Also ends exec(); without it the test would not return.
    form.btnClose->click();
  });
  result = form.exec();
  EXPECT_TRUE(stayedOpenAfterEscape);
  // The close button gives the same result as closing the window, not Accepted.
  EXPECT_EQ(result, QDialog::Rejected);
}

// Enter clicks the focused button, as on every form. Focus starts on the close button, so
// Enter closes the box; on a link button Enter opens its page and the box stays.
TEST_F(AboutDialog, EnterClicksTheFocusedButton) {
  UrlRecorder browser;
  Form form;
  form.SetInquiryPageURL("https://www.mirofen.example/inquiry/index.html");
  QWidget* firstFocus = nullptr;
  bool openAfterEnterOnLink = false;
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(testing_support::WaitUntil([&] { return form.isVisible(); }));
    form.activateWindow();
    // focusWidget() stays null while the application has no active window, so the form is made
    // active before the wait.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    // Noted before the test moves the focus itself, so it shows where the focus started.
    firstFocus = QApplication::focusWidget();
    form.btnContactSite->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return form.btnContactSite->hasFocus(); }));
    // The main Enter key is used here and the keypad's Key_Enter further down, so both are
    // covered.
    QTest::keyClick(form.btnContactSite, Qt::Key_Return);
    openAfterEnterOnLink = form.isVisible();
    form.btnClose->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return form.btnClose->hasFocus(); }));
    QTest::keyClick(form.btnClose, Qt::Key_Enter);
    // A box that stayed open is closed here, so that the test ends either way.
    QTimer::singleShot(2000, &form, [&] { form.done(12345); });
  });
  const int result = form.exec();
  EXPECT_EQ(firstFocus, form.btnClose);
  EXPECT_TRUE(openAfterEnterOnLink);
  // Exactly one address: Enter on the close button opened nothing.
  EXPECT_EQ(browser.opened,
            QStringList({QStringLiteral("https://www.mirofen.example/inquiry/index.html")}));
  // If Enter had not closed the box, the fallback timer would have ended it with 12345 and this
  // check would fail. The timer is tied to the form, so it cannot fire after the form is gone.
  EXPECT_EQ(result, QDialog::Rejected);
}

// What a sighted user reads in the box, a screen reader reads too, texts with "&" included.
TEST_F(AboutDialog, EveryControlCanBeReadAloud) {
  Form form;
  form.SetProductNameText("R&D Viewer");
  // Markup in a text has to appear as typed. A QLabel left on automatic format would show "beta"
  // in bold and lose the tags.
  form.SetProductVersionText("1.0 <b>beta</b>");
  form.SetCompanyNameText("A & B");
  form.SetCopyrightText("(C) A&&B");
  form.AddAppendixText("first line\r\nsecond & line");
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_EQ(shown.lblCompanyName->text(), QStringLiteral("A & B"));
    for (QLabel* label : {shown.lblProductName, shown.lblProductVersion, shown.lblCompanyName,
                          shown.lblCopyright}) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // Compared with an empty list and not merely tested for emptiness, so that a failure prints
    // the controls concerned.
    EXPECT_EQ(testing_support::UnreadableControls(&shown), std::vector<std::string>());
  });
}

TEST_F(AboutDialog, ShowsTheGivenTextsWithoutVersionInfo) {
  Form form;
  form.SetProductNameText("Given Product");
  form.SetProductVersionText("Version 7");
  // The setters take text in the ANSI code page, so the UTF-8 literal is converted first; the
  // label must show the same characters again.
  form.SetCompanyNameText(platform::Utf8ToAnsi("与えた会社"));
  form.SetCopyrightText("(C) Given");
  form.imgAppIcon->setPixmap(RedPicture());
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_EQ(shown.windowTitle(), Caption("Given Product"));
    EXPECT_EQ(shown.lblProductName->text(), QStringLiteral("Given Product"));
    EXPECT_EQ(shown.lblProductVersion->text(), QStringLiteral("Version 7"));
    EXPECT_EQ(shown.lblCompanyName->text(), toolkit::Utf8("与えた会社"));
    EXPECT_EQ(shown.lblCopyright->text(), QStringLiteral("(C) Given"));
    // The label was sized for its placeholder, so it must have been fitted to the new text.
    EXPECT_EQ(shown.lblCompanyName->size(), shown.lblCompanyName->sizeHint());
    // The creator's picture stays.
    EXPECT_EQ(shown.imgAppIcon->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
  });

  // Nothing is set on this form, and showing it still replaces the placeholders, here with empty
  // texts.
  Form empty;
  ShowAndInspect(empty, [](Form& shown) {
    EXPECT_EQ(shown.windowTitle(), toolkit::Utf8(" のバージョン情報"));
    EXPECT_EQ(shown.lblProductName->text(), QString());
    EXPECT_EQ(shown.lblProductName->x(), 12);
  });
}

TEST_F(AboutDialog, ShowsTheVersionInfoWithTheApplicationIcon) {
  const ScopedExecutable program(VEMTRA_EXECUTABLE);
  Form form;
  form.SetUseVersionInfo(true);
  // This name and the red picture are set to be overruled: with version info on, the program's own
  // name and icon must win.
  form.SetProductNameText("Not Shown");
  form.imgAppIcon->setPixmap(RedPicture());
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_EQ(shown.windowTitle(), Caption("MIRO FEN Vemtra"));
    EXPECT_EQ(shown.lblProductName->text(), QStringLiteral("MIRO FEN Vemtra"));
    EXPECT_EQ(shown.lblProductVersion->text(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(shown.lblCompanyName->text(), toolkit::Utf8("ミロフェン株式会社"));
    EXPECT_EQ(shown.lblCopyright->text(), toolkit::Utf8("Copyright (C) 2026 ミロフェン株式会社"));
    EXPECT_EQ(shown.lblProductName->size(), shown.lblProductName->sizeHint());
    EXPECT_TRUE(shown.imgAppIcon->isVisible());
    EXPECT_EQ(shown.imgAppIcon->pixmap().toImage(),
              QApplication::windowIcon().pixmap(QSize(48, 48)).toImage());
    EXPECT_EQ(shown.lblCopyright->x(), 72);
  });
}

TEST_F(AboutDialog, ShowsTheFileVersionNotTheProductVersion) {
  // The test needs a program whose two version numbers differ; with equal ones the wrong field
  // would go unnoticed.
  const ScopedExecutable program(ABOUT_FIXTURE_OtherVersions);
  Form form;
  form.SetUseVersionInfo(true);
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_EQ(shown.lblProductVersion->text(), QStringLiteral("2.5.0.0"));
  });
}

TEST_F(AboutDialog, LeavesLabelsEmptyWhenTheProgramHasNoVersionInfo) {
  const ScopedExecutable program(ABOUT_FIXTURE_NoBlock);
  Form form;
  form.SetUseVersionInfo(true);
  ShowAndInspect(form, [](Form& shown) {
    EXPECT_EQ(shown.windowTitle(), toolkit::Utf8(" のバージョン情報"));
    for (QLabel* label : {shown.lblProductName, shown.lblProductVersion, shown.lblCompanyName,
                          shown.lblCopyright}) {
      EXPECT_EQ(label->text(), QString());
      // No picture was set, but with version info on the application icon is shown, so the labels
      // keep their place beside it.
      EXPECT_EQ(label->x(), 72);
    }
    EXPECT_TRUE(shown.imgAppIcon->isVisible());
    EXPECT_EQ(shown.height(), 107);
  });
}

TEST_F(AboutDialog, ReportsAMissingTranslationTableAndKeepsTheDesign) {
  const ScopedExecutable program(ABOUT_FIXTURE_NoTranslation);
  Form form;
  form.SetUseVersionInfo(true);
  form.imgAppIcon->setPixmap(RedPicture());
  form.EnableRegSiteButton(true);  // no address: ignored, and no show step disables it
  QString boxText;
  // Calls WhileModal directly, because ShowAndInspect has no way to hand back the text of the
  // message box.
  ASSERT_TRUE(WhileModal<Form>(
      [&] { form.exec(); },
      [](Form& shown) {
        // The placeholder title shows that the show steps stopped at the failure. The height
        // proves the same: with an empty appendix a completed showing would have shortened the
        // form from 224 to 107.
        EXPECT_EQ(shown.windowTitle(), Caption("ProgramName"));
        EXPECT_EQ(shown.lblProductName->text(), QStringLiteral("lblProductName"));
        EXPECT_EQ(shown.lblCopyright->text(), QStringLiteral("lblCopyright"));
        EXPECT_EQ(shown.lblProductName->x(), 72);
        EXPECT_EQ(shown.height(), 224);
        EXPECT_TRUE(shown.memAppendix->isVisible());
        EXPECT_EQ(shown.imgAppIcon->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
        EXPECT_TRUE(shown.btnJumpToUserRegSite->isEnabled());
      },
      &boxText));
  // Only the beginning of the message is checked; a mismatch prints the whole text.
  EXPECT_TRUE(boxText.startsWith(toolkit::Utf8("情報の取得に失敗しました")))
      << boxText.toStdString();
}

}  // namespace

#include "AboutDialog_test.moc"
