/*
 * Tests TCAboutForm, which keeps the texts, addresses and picture of an about box and passes them
 * to a T_MRFGUICommonAboutForm when Execute is called. Tests set properties on the component, then
 * use the fixture's Execute to inspect the live dialog while it is modal. The window icon is
 * shared by the whole process, and released dialogs wait in the event queue, so the fixture resets
 * the one and flushes the other after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "common/about/ApplicationIcon.h"
#include "common/about/CAboutForm.h"
#include "common/about/MRFGUICommonAboutForm.h"
#include "tests/about/AboutTestSupport.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/Memo.h"

namespace {

using about_test::ScopedExecutable;
using about_test::WhileModal;
using Form = T_MRFGUICommonAboutForm;

// Spelled out here and not taken from the component, so that a change of its default addresses
// fails a test.
constexpr const char* kInquiry = "https://www.mirofen.example/inquiry/index.html";
constexpr const char* kRegister = "https://www.mirofen.example/service/register/index.cgi";

class AboutComponent : public ::testing::Test {
 protected:
  // With version info switched on, the dialog shows the application's icon, so there has to be
  // one.
  void SetUp() override { QApplication::setWindowIcon(ApplicationIcon()); }
  void TearDown() override {
    QApplication::setWindowIcon(QIcon());
    // Released dialogs go with the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Runs Execute and inspects the dialog it shows; returns the dialog, which is released later.
  static QPointer<Form> Execute(TCAboutForm& about, const std::function<void(Form&)>& inspect) {
    // A QPointer turns null when its object is destroyed, which lets a test watch the release.
    QPointer<Form> shown;
    const bool seen = WhileModal<Form>([&] { about.Execute(); },
                                       [&](Form& dialog) {
                                         shown = &dialog;
                                         inspect(dialog);
                                       });
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. If
    // no dialog was seen, the result is null.
    EXPECT_TRUE(seen);
    return shown;
  }

  // Outlives the components made in the test bodies: they are destroyed first and take themselves
  // off its list of children, so it does not delete them again.
  QWidget owner;
};

TEST_F(AboutComponent, StartsWithTheMakersPagesAndNothingElse) {
  TCAboutForm about(&owner);
  EXPECT_EQ(about.parent(), &owner);
  EXPECT_EQ(about.InquiryURL(), kInquiry);
  EXPECT_EQ(about.RegisterURL(), kRegister);
  EXPECT_TRUE(about.EnableRegSite());
  EXPECT_FALSE(about.UseVersionInfoFromFile());
  EXPECT_EQ(about.ProductName(), "");
  EXPECT_EQ(about.ProductVersion(), "");
  EXPECT_EQ(about.CompanyName(), "");
  EXPECT_EQ(about.Copyright(), "");
  EXPECT_EQ(about.Appendix().Count(), 0u);
  EXPECT_TRUE(about.Picture().isNull());
}

TEST_F(AboutComponent, CopiesTheListAndPictureItIsGiven) {
  TCAboutForm about(&owner);
  toolkit::TStringList lines;
  lines.Add("one");
  QPixmap picture(8, 8);
  picture.fill(Qt::blue);
  about.SetAppendix(lines);
  about.SetPicture(picture);
  // The originals change after they were handed over. A component that kept references would now
  // report two lines and a green pixel.
  lines.Add("two");
  picture.fill(Qt::green);
  EXPECT_EQ(about.Appendix().Count(), 1u);
  EXPECT_EQ(about.Picture().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

// The main window's about box: version texts, the application icon, no appendix, both links.
TEST_F(AboutComponent, ShowsTheProgramsVersionInfoWithTheMainWindowsSettings) {
  // A named object, so that it lasts beyond Execute; a temporary would be gone at the end of its
  // own statement.
  const ScopedExecutable program(VEMTRA_EXECUTABLE);
  TCAboutForm about(&owner);
  about.SetUseVersionInfoFromFile(true);
  about.SetEnableRegSite(true);
  Execute(about, [](Form& dialog) {
    // The widget that owns the component is not passed on as the parent of the dialog.
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), toolkit::Utf8("MIRO FEN Vemtra のバージョン情報"));
    EXPECT_EQ(dialog.lblProductName->text(), QStringLiteral("MIRO FEN Vemtra"));
    EXPECT_EQ(dialog.lblProductVersion->text(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(dialog.lblCompanyName->text(), toolkit::Utf8("ミロフェン株式会社"));
    EXPECT_FALSE(dialog.imgAppIcon->pixmap().isNull());
    // Without an appendix the dialog ends at 107, just short of the appendix box, whose top is at
    // 108. The full height is 224.
    EXPECT_EQ(dialog.height(), 107);
    EXPECT_FALSE(dialog.memAppendix->isVisible());
    EXPECT_TRUE(dialog.btnJumpToUserRegSite->isEnabled());
    EXPECT_TRUE(dialog.btnContactSite->isEnabled());
    EXPECT_EQ(dialog.RegisterPageURL(), kRegister);
    EXPECT_EQ(dialog.InquiryPageURL(), kInquiry);
  });
}

TEST_F(AboutComponent, VersionInfoOverridesTheGivenPictureAndTexts) {
  const ScopedExecutable program(VEMTRA_EXECUTABLE);
  TCAboutForm about(&owner);
  about.SetUseVersionInfoFromFile(true);
  about.SetProductName("Given Name");
  QPixmap red(48, 48);
  red.fill(Qt::red);
  about.SetPicture(red);
  Execute(about, [](Form& dialog) {
    EXPECT_EQ(dialog.ProductNameText(), "");  // not even passed on
    EXPECT_EQ(dialog.lblProductName->text(), QStringLiteral("MIRO FEN Vemtra"));
    // The given picture has the same 48 x 48 size as the icon, so the pixels and not the size tell
    // them apart.
    EXPECT_EQ(dialog.imgAppIcon->pixmap().toImage(),
              QApplication::windowIcon().pixmap(QSize(48, 48)).toImage());
  });
}

TEST_F(AboutComponent, ShowsItsOwnTextsWithoutVersionInfo) {
  TCAboutForm about(&owner);
  Execute(about, [](Form& dialog) {
    // The title is the product name followed by a fixed part that begins with a blank, so an empty
    // name leaves that blank in front.
    EXPECT_EQ(dialog.windowTitle(), toolkit::Utf8(" のバージョン情報"));
    EXPECT_EQ(dialog.lblProductName->text(), QString());
    // Without a picture the labels move to the icon's own left edge at 12. With one they stand at
    // 72, which is 12 plus the icon's 48 plus a gap of 12.
    EXPECT_EQ(dialog.lblProductName->x(), 12);
    EXPECT_FALSE(dialog.imgAppIcon->isVisible());
  });

  // The same component is used again: what is set between two calls must show in the next dialog.
  about.SetProductName("Given Name");
  about.SetProductVersion("2.0");
  about.SetCompanyName("Given Company");
  about.SetCopyright("(C) Given");
  QPixmap blue(48, 48);
  blue.fill(Qt::blue);
  about.SetPicture(blue);
  Execute(about, [](Form& dialog) {
    EXPECT_EQ(dialog.windowTitle(), toolkit::Utf8("Given Name のバージョン情報"));
    EXPECT_EQ(dialog.lblProductVersion->text(), QStringLiteral("2.0"));
    EXPECT_EQ(dialog.lblCompanyName->text(), QStringLiteral("Given Company"));
    EXPECT_EQ(dialog.lblCopyright->text(), QStringLiteral("(C) Given"));
    EXPECT_EQ(dialog.lblProductName->x(), 72);
    EXPECT_EQ(dialog.imgAppIcon->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
  });
}

TEST_F(AboutComponent, RegistrationNeedsTheFlagAndAnAddress) {
  TCAboutForm about(&owner);
  about.SetEnableRegSite(false);
  Execute(about, [](Form& dialog) { EXPECT_FALSE(dialog.btnJumpToUserRegSite->isEnabled()); });
  about.SetEnableRegSite(true);
  about.SetRegisterURL("");
  // Both addresses are empty now, but this disables the registration button alone; the contact
  // button does not depend on its address.
  about.SetInquiryURL("");
  Execute(about, [](Form& dialog) {
    EXPECT_FALSE(dialog.btnJumpToUserRegSite->isEnabled());
    EXPECT_TRUE(dialog.btnContactSite->isEnabled());
  });
}

TEST_F(AboutComponent, PassesTheAppendixAsOneTrimmedText) {
  TCAboutForm about(&owner);
  about.Appendix().Add("   indented first");
  about.Appendix().Add("  second");
  about.Appendix().Add("");
  Execute(about, [](Form& dialog) {
    // Trimming takes the indent of the first line and the empty last line, since they lie at the
    // ends of the joined text. The indent of "second" is inside it and stays. One line break
    // remains at the end.
    EXPECT_EQ(dialog.memAppendix->Text(), "indented first\r\n  second\r\n");
    EXPECT_TRUE(dialog.memAppendix->isVisible());
    EXPECT_EQ(dialog.height(), 224);
  });
}

TEST_F(AboutComponent, EveryCallShowsAFreshDialogAndReleasesIt) {
  TCAboutForm about(&owner);
  about.Appendix().Add("first showing only");
  const QPointer<Form> first = Execute(about, [](Form& dialog) {
    EXPECT_EQ(dialog.height(), 224);
    dialog.btnClose->setEnabled(false);  // nothing but a fresh dialog undoes this
  });
  // ASSERT stops the test here: if the dialog were already gone, the null check after the flush
  // would prove nothing.
  ASSERT_TRUE(first);  // the release is deferred
  // Deferred deletions have to be asked for by type; the test body itself runs in no event loop
  // that would carry them out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  // The second dialog must follow the cleared list and return to 107, so no layout is carried over
  // from the first.
  about.Appendix().Clear();
  const QPointer<Form> second = Execute(about, [](Form& dialog) {
    EXPECT_EQ(dialog.height(), 107);
    EXPECT_TRUE(dialog.btnClose->isEnabled());
  });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

}  // namespace
