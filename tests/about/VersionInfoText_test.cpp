/*
 * Checks which text the about form's lookup gives for a key index while the path of the running
 * executable is overridden with a test file. The lookup tests keep a ScopedExecutable alive during
 * the call, so the override has to be set first and ends with the scope. A marker text goes in as
 * the starting value, which tells a key that is absent from one whose value is empty. Other cases
 * cover Shift-JIS output, files that have no version block, and a block without a translation
 * table, where the lookup throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/about/MRFGUICommonAboutForm.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/about/AboutTestSupport.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"

namespace {

using about_test::ScopedExecutable;

// The value for a key index, starting from a marker so that "unchanged" shows.
std::string Lookup(unsigned index) {
  std::string text = "unchanged";
  T_MRFGUICommonAboutForm::GetVersionInfoText(index, text);
  return text;
}

TEST(VersionInfoKeys, AreTheTwelveStandardNames) {
  // The order matters as much as the names, because the cases below pass plain indexes: 3 has to
  // stay FileVersion and 9 ProductName.
  const char* expected[] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                            "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                            "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};
  // Ends the test on a wrong size, since the loop reads indexes 0 to 11.
  ASSERT_EQ(VersionInfoKeys.size(), 12u);
  for (unsigned i = 0; i < 12; ++i) EXPECT_EQ(VersionInfoKeys[i], expected[i]) << i;
}

// What each key index gives for the running program and the fixture programs: "unchanged"
// where a key is not in the block.
TEST(GetVersionInfoText, ReadsTheTextsOfEachProgram) {
  struct Case {
    const char* what;
    const char* program;
    unsigned index;
    std::string expected;
  };
  const Case cases[] = {
      {"the running program", VEMTRA_EXECUTABLE, 9, "MIRO FEN Vemtra"},
      {"the running program", VEMTRA_EXECUTABLE, 3, "1.0.0.0"},
      {"the running program", VEMTRA_EXECUTABLE, 1, "ミロフェン株式会社"},
      {"the running program", VEMTRA_EXECUTABLE, 5, "Copyright (C) 2026 ミロフェン株式会社"},
      {"the running program", VEMTRA_EXECUTABLE, 7, "vemtra"},
      {"present but empty: replaced by \"\"", VEMTRA_EXECUTABLE, 4, ""},
      {"PrivateBuild is not in the block", VEMTRA_EXECUTABLE, 8, "unchanged"},
      {"the first translation only", ABOUT_FIXTURE_OtherVersions, 9, "Other Product"},
      {"the first translation only", ABOUT_FIXTURE_OtherVersions, 3, "2.5.0.0"},
      {"the first translation only", ABOUT_FIXTURE_OtherVersions, 10, "2.5 Gold"},
      {"the first translation only", ABOUT_FIXTURE_OtherVersions, 1, "First Table Company"},
      {"blanks trimmed", ABOUT_FIXTURE_OddValues, 9, "Padded Name"},
      {"blanks trimmed", ABOUT_FIXTURE_OddValues, 1, "Leading Blanks"},
      {"cut at the NUL inside the value", ABOUT_FIXTURE_OddValues, 3, "1.2.3.4"},
      {"a full-width space stays", ABOUT_FIXTURE_OddValues, 5, "　全角で始まる　"},
      {"only blanks", ABOUT_FIXTURE_OddValues, 0, ""},
      {"not in the block", ABOUT_FIXTURE_OddValues, 10, "unchanged"},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so the override is cleared before the next case sets its
    // own.
    const ScopedExecutable program(c.program);
    EXPECT_EQ(Lookup(c.index), c.expected) << c.what << ", index " << c.index;
  }
}

TEST(GetVersionInfoText, GivesShiftJisUnderCodePage932) {
  // Has to stay in force to the end of the test: the expected text below is converted by
  // Utf8ToAnsi under the same code page as the lookup.
  const testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  const ScopedExecutable program(ABOUT_FIXTURE_OddValues);
  const std::string copyright = Lookup(5);
  // The full-width space (0x81 0x40) stays at both ends; its trail byte is no blank.
  EXPECT_EQ(copyright.substr(0, 2), "\x81\x40");
  EXPECT_EQ(copyright.substr(copyright.size() - 2), "\x81\x40");
  EXPECT_EQ(copyright, platform::Utf8ToAnsi("　全角で始まる　"));
}

TEST(GetVersionInfoText, LeavesTheTextWhenThereIsNoBlock) {
  const testing_support::TempDir dir;
  // A program without the section, a file that is no program and a missing file are all treated
  // alike: no exception, and the caller's text stays.
  for (const std::string& path :
       {std::string(ABOUT_FIXTURE_NoBlock), dir.Write("text", "not a program"), dir.File("gone")}) {
    const ScopedExecutable program(path);
    EXPECT_EQ(Lookup(9), "unchanged") << path;
  }
}

TEST(GetVersionInfoText, FailsWithoutATranslationTable) {
  const ScopedExecutable program(ABOUT_FIXTURE_NoTranslation);
  std::string text = "unchanged";
  try {
    T_MRFGUICommonAboutForm::GetVersionInfoText(9, text);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), platform::Utf8ToAnsi("情報の取得に失敗しました"));
  }
  // The caller's text has to survive the throw, so nothing may be assigned before the failure is
  // known.
  EXPECT_EQ(text, "unchanged");
}

}  // namespace
