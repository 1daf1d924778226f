#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ScopedCodePage.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;
using testing_support::ScopedCodePage;

TEST(CodePage, LeadBytesOfShiftJisAndNoneUnderUtf8) {
  {
    ScopedCodePage sjis(kCodePageShiftJis);
    for (unsigned byte = 0; byte < 256; ++byte) {
      const bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
      EXPECT_EQ(platform::IsLeadByte(static_cast<unsigned char>(byte)), expected) << byte;
    }
  }
  ScopedCodePage utf8(kCodePageUtf8);
  for (unsigned byte = 0; byte < 256; ++byte) {
    EXPECT_FALSE(platform::IsLeadByte(static_cast<unsigned char>(byte))) << byte;
  }
}

TEST(CodePage, TrailBytesCountedBackOverTheLeadRun) {
  struct Case {
    std::string text;
    std::size_t index;
    bool trail;
  };
  const Case cases[] = {
      {"\x83\x5C", 1, true},   // a character whose second byte is a backslash
      {"\x83\x5C", 0, false},  // the lead byte itself
      {"a\x83\x5C", 2, true},
      {"\x83\x83\x5C", 2, false},  // lead, trail, then a lone backslash
      {"\x83\x83\x83\x5C", 3, true},
      {"\x5C\x83", 1, false},
      {"\x95\x5C\x83\x5C", 3, true},  // two kanji in a row
      {"\x83\x40", 5, false},         // beyond the end
  };
  ScopedCodePage sjis(kCodePageShiftJis);
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsTrailByteAt(c.text, c.index), c.trail) << c.text << " @" << c.index;
  }
  ScopedCodePage utf8(kCodePageUtf8);
  EXPECT_FALSE(platform::IsTrailByteAt("\x83\x5C", 1));
}

TEST(CodePage, UndecodableBytesBecomeReplacementCharacters) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {kCodePageShiftJis, "\x80", u"\uFFFD"},
      {kCodePageShiftJis, "a\x81", u"a\uFFFD"},       // lead byte cut off by the end
      {kCodePageShiftJis, "\x81\x20z", u"\uFFFD z"},  // lead byte with no valid trail byte
      {kCodePageShiftJis, "\xFF\xFF\x83\x5C", u"\uFFFD\uFFFD\u30BD"},
      {kCodePageUtf8, "\xC3", u"\uFFFD"},
      {kCodePageUtf8, "\xC3(", u"\uFFFD("},
      {kCodePageUtf8, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong slash
      {kCodePageUtf8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {kCodePageUtf8, "\xF0\x9F\x98", u"\uFFFD"},              // four-byte sequence cut short
      {kCodePageUtf8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {kCodePageUtf8, "\xF0\x9F\x98\x80!", u"\U0001F600!"},
  };
  for (const Case& c : cases) {
    ScopedCodePage page(c.codePage);
    EXPECT_EQ(platform::AnsiToUtf16(c.bytes), c.expected) << c.codePage << " " << c.bytes;
  }
}

// Each unit names the byte its character starts at: a view maps carets and clicks through it.
TEST(CodePage, DecodingTellsWhereEachUnitsCharacterStarts) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::u16string units;
    std::vector<std::uint32_t> offsets;
  };
  const Case cases[] = {
      {kCodePageUtf8, "", u"", {0}},
      {kCodePageUtf8, "a\xC3\xA9z", u"a\u00E9z", {0, 1, 3, 4}},
      {kCodePageUtf8, "\xF0\x9F\x98\x80!", u"\U0001F600!", {0, 0, 4, 5}},
      {kCodePageUtf8, "\xE3\x81x", u"\uFFFDx", {0, 2, 3}},  // a cut sequence is one U+FFFD
      {kCodePageShiftJis,
       "a\x82\xA0"
       "b",
       u"a\u3042b",
       {0, 1, 3, 4}},
      {kCodePageShiftJis,
       "\x81\x0Ax",
       u"\uFFFD\nx",
       {0, 1, 2, 3}},  // a lead byte that pairs with no trail
      {kCodePageShiftJis, "x\x82", u"x\uFFFD", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    ScopedCodePage page(c.codePage);
    std::u16string units;
    std::vector<std::uint32_t> offsets;
    platform::AnsiToUtf16WithOffsets(c.bytes, units, offsets);
    EXPECT_EQ(units, c.units) << testing::PrintToString(c.bytes);
    EXPECT_EQ(offsets, c.offsets) << testing::PrintToString(c.bytes);
  }
}

// Counting units must give what decoding gives, or offsets of a screen reader drift from the
// text it reads. Random byte strings from the bytes that matter: ASCII runs long enough for the
// word-at-a-time path, breaks, UTF-8 leads and continuations, Shift-JIS leads and trails.
TEST(CodePage, CountingUnitsAgreesWithDecoding) {
  const std::string pieces[] = {"abcdefghij",   "\r\n",     "\n",       "x",
                                "\xE3\x81\x82", "\xE3\x83", "\x83",     "\xF0\x9F\x98\x80",
                                "\xC3",         "\x88\x9F", "\x81\x0A", "\xFF",
                                "\xED\xA0\x80", "\x80",     "\x82"};
  std::vector<unsigned> seeds = {1, 2, 3};
  seeds.push_back(std::random_device{}());
  for (const unsigned seed : seeds) {
    std::printf("CountingUnitsAgreesWithDecoding seed %u\n", seed);
    std::mt19937 random(seed);
    for (int i = 0; i < 400; ++i) {
      std::string bytes;
      const int count = static_cast<int>(random() % 40);
      for (int j = 0; j < count; ++j) bytes += pieces[random() % std::size(pieces)];
      for (const unsigned page : {kCodePageUtf8, kCodePageShiftJis}) {
        ScopedCodePage scoped(page);
        ASSERT_EQ(platform::Utf16Length(bytes), platform::AnsiToUtf16(bytes).size())
            << "seed " << seed << " page " << page << " " << testing::PrintToString(bytes);
      }
    }
  }
  // A Shift-JIS line longer than the memory kept for counting.
  ScopedCodePage sjis(kCodePageShiftJis);
  std::string japanese;
  for (int i = 0; i < 50000; ++i) japanese += "\x88\x9F";
  EXPECT_EQ(platform::Utf16Length(japanese), 50000u);
  EXPECT_EQ(platform::Utf16Length("a" + japanese), 50001u);
}

TEST(CodePage, ShiftJisRoundTripsJapaneseText) {
  ScopedCodePage sjis(kCodePageShiftJis);
  const std::string utf8 = "ファイル \"C:\\ソフト\\表.log\" は開けません ｱｲｳ ①Ⅲ～";
  const std::string ansi = platform::Utf8ToAnsi(utf8);
  // Known bytes: the backslash stays 0x5C, and "ソ" and "表" end in 0x5C as well.
  EXPECT_EQ(ansi.substr(0, 8), "\x83\x74\x83\x40\x83\x43\x83\x8B");
  EXPECT_NE(ansi.find("C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.log"), std::string::npos);
  EXPECT_NE(ansi.find("\xB1\xB2\xB3"), std::string::npos);  // half-width katakana
  EXPECT_EQ(platform::AnsiToUtf8(ansi), utf8);
  EXPECT_EQ(platform::Utf16ToAnsi(platform::AnsiToUtf16(ansi)), ansi);
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  {
    ScopedCodePage sjis(kCodePageShiftJis);
    EXPECT_EQ(platform::Utf16ToAnsi(u"a\U0001F600b"), "a?b");  // one mark for the pair
    EXPECT_EQ(platform::Utf16ToAnsi(u"\u0E01\u30BD"), "?\x83\x5C");
    EXPECT_EQ(platform::Utf16ToAnsi(std::u16string{u'x', char16_t{0xD800}, u'y'}), "x?y");
    EXPECT_EQ(platform::Utf8ToAnsi("\xC3("), "?(");  // invalid UTF-8 cannot be held either
  }
  ScopedCodePage utf8(kCodePageUtf8);
  EXPECT_EQ(platform::Utf16ToAnsi(std::u16string{u'x', char16_t{0xDC00}}), "x\xEF\xBF\xBD");
  EXPECT_EQ(platform::Utf16ToAnsi(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(CodePage, LongTextWithScatteredBadBytesConverts) {
  ScopedCodePage sjis(kCodePageShiftJis);
  std::string ansi;
  std::u16string expected;
  for (int i = 0; i < 20000; ++i) {
    ansi +=
        "\x83\x5C"
        "a\x80";
    expected += u"\u30BDa\uFFFD";
  }
  EXPECT_EQ(platform::AnsiToUtf16(ansi), expected);
}

TEST(CodePage, OnlyTheTwoCodePagesAreAccepted) {
  ScopedCodePage keep(kCodePageUtf8);
  EXPECT_THROW(platform::SetActiveCodePage(1252), std::invalid_argument);
  EXPECT_EQ(platform::ActiveCodePage(), kCodePageUtf8);
}

// Reads the character-type locale again from the environment; declared before the
// environment's restorer, so it runs after the variables are back.
struct LocaleReset {
  ~LocaleReset() { std::setlocale(LC_CTYPE, ""); }
};

TEST(CodePage, LocaleCharacterSetChoosesTheCodePage) {
  ScopedCodePage keep(kCodePageUtf8);
  const LocaleReset resetLocale;
  testing_support::ScopedEnvironment environment;

  environment.Set("LC_ALL", "C.UTF-8");
  platform::SetActiveCodePage(kCodePageShiftJis);
  platform::InitActiveCodePageFromLocale();
  EXPECT_EQ(platform::ActiveCodePage(), kCodePageUtf8);

  // A Shift-JIS locale compiled into a folder of our own.
  testing_support::TempDir dir;
  const std::string build = "localedef -c --no-warnings=ascii -i ja_JP -f SHIFT_JIS '" +
                            dir.File("ja_JP.SJIS") + "' >/dev/null 2>&1";
  // The sources come with the locales package, which tools/install-deps installs.
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef cannot build ja_JP with SHIFT_JIS";
  environment.Set("LOCPATH", dir.Path());
  environment.Set("LC_ALL", "ja_JP.SJIS");
  platform::InitActiveCodePageFromLocale();
  EXPECT_EQ(platform::ActiveCodePage(), kCodePageShiftJis);
}

}  // namespace
