#include "toolkit/AnsiQt.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedCodePage.h"

namespace toolkit {
namespace {

using namespace std::string_literals;

TEST(AnsiQt, Utf8KeepsNulsAndReplacesInvalidBytes) {
  const QString text = ToQString("a\0b\xff"s);
  ASSERT_EQ(text.size(), 4);
  EXPECT_EQ(text.at(1), QChar(u'\0'));
  EXPECT_EQ(text.at(3), QChar(QChar::ReplacementCharacter));
  EXPECT_EQ(ToAnsi(Utf8("日本語")), "日本語");
}

// A cut sequence is one U+FFFD, as the view's offsets count it, not one per byte.
TEST(AnsiQt, Utf8CutSequenceIsOneReplacementCharacter) {
  EXPECT_EQ(ToQString("ab\xE3\x83\r\ncd"), QString::fromUtf16(u"ab\uFFFD\r\ncd"));
  EXPECT_EQ(ToQString("\xF0\x9F\x98z"), QString::fromUtf16(u"\uFFFDz"));
}

TEST(AnsiQt, ShiftJisRoundTripAndUnmappableCharacters) {
  testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  const std::string test = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  EXPECT_EQ(ToQString(test), Utf8("テスト"));
  EXPECT_EQ(ToAnsi(Utf8("テスト")), test);
  EXPECT_EQ(ToAnsi(Utf8("a€b")), "a?b");
}

}  // namespace
}  // namespace toolkit
