// The comparison of a file's bytes with the text a log view shows, against literal cases and
// against the line-break pass it stands in for.
#include "toolkit/core/AdjustedMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/core/LineBreaks.h"

namespace {

using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;
using namespace std::string_literals;

// The comparison of a file's bytes with the text shown, line breaks made CR LF on the way: each
// case behind plain starts of every length up to two of the comparison's wide steps.
TEST(AdjustedMatch, ComparesWithTheShownTextWithoutAdjusting) {
  struct Case {
    unsigned codePage;
    std::string text;
    std::string shown;
    bool matches;
    std::size_t textBytes;   // in front of the first NUL; when they differ, up to the line end
    std::size_t shownBytes;  // they are known to agree up to
  };
  const Case cases[] = {
      {kCodePageUtf8, "", "", true, 0, 0},
      {kCodePageUtf8, "", "more", true, 0, 0},
      {kCodePageUtf8, "ab\ncd", "ab\r\ncd", true, 5, 6},           // LF shown as CR LF
      {kCodePageUtf8, "ab\r\ncd", "ab\r\ncd[ EOF ]", true, 6, 6},  // CR LF as it is
      {kCodePageUtf8, "ab\rcd", "ab\r\ncd", true, 5, 6},           // a lone CR
      {kCodePageUtf8, "ab\r", "ab\r\n", true, 3, 4},               // a CR last in the piece
      {kCodePageUtf8, "ab\r", "ab\r", false, 0, 0},                // ... whose LF is missing
      {kCodePageUtf8, "\n\r\r\n\n", "\r\n\r\n\r\n\r\n", true, 5, 8},
      {kCodePageUtf8, "ab\ncd", "ab\ncd", false, 0, 0},  // a lone LF shown
      {kCodePageUtf8, "ab\r\ncd", "ab\r\r\ncd", false, 0, 0},
      {kCodePageUtf8, "ab\rcd", "ab\rcd", false, 0, 0},
      {kCodePageUtf8, "abc\n", "abX\r\n", false, 0, 0},  // one byte before a break
      {kCodePageUtf8, "abc\r\n", "abX\r\n", false, 0, 0},
      {kCodePageUtf8, "abc\ndef", "abc\r\nde", false, 4, 5},  // the text shown ends
      {kCodePageUtf8, "a\nb\r\nc\nxyz", "a\r\nb\r\nc\r\nxyQ", false, 7, 9},
      {kCodePageUtf8, "a\nb\rxyz", "a\r\nb\r\nxyQ", false, 0, 0},  // a lone CR in between
      {kCodePageUtf8, "a\nb\n", "a\r\nb\n", false, 2, 3},
      {kCodePageUtf8, "a\n" + std::string(40, 'y') + "z", "a\r\n" + std::string(40, 'y') + "Q",
       false, 2, 3},
      {kCodePageShiftJis, "\x81\nb", "\x81\nQ", false, 0, 0},          // an LF taken by a lead byte
      {kCodePageShiftJis, "a\n\x81\nb", "a\r\n\x81\nQ", false, 0, 0},  // ... the last LF
      {kCodePageUtf8, "abc\n", "abc\r", false, 0, 0},
      // A pair on the border of a wide step, long text behind it: its LF is compared too.
      {kCodePageUtf8, "ab\r\n" + std::string(40, 'y'), "ab\r\n" + std::string(40, 'y'), true, 44,
       44},
      {kCodePageUtf8, "ab\r\n" + std::string(40, 'y'), "ab\rZ" + std::string(40, 'y'), false, 0, 0},
      {kCodePageUtf8, "ab\n" + std::string(40, 'y'), "ab\r\n" + std::string(40, 'y'), true, 43, 44},
      {kCodePageUtf8, "ab\0c\nd"s, "abXY", true, 2, 2},  // a NUL ends the text
      {kCodePageUtf8, "a\n\0\n"s, "a\r\n", true, 2, 3},
      {kCodePageUtf8, "a\r\0\n"s, "a\r\n", true, 2, 3},  // its CR is lone
      {kCodePageUtf8, "\0"s, "", true, 0, 0},
      {kCodePageUtf8, "\x81\n", "\x81\r\n", true, 2, 3},    // no lead bytes in UTF-8
      {kCodePageShiftJis, "\x81\n", "\x81\n", true, 2, 2},  // a lead byte takes the LF
      {kCodePageShiftJis, "\x81\n", "\x81\r\n", false, 0, 0},
      {kCodePageShiftJis, "\x81\r\n", "\x81\r\r\n", true, 3, 4},  // ... or the CR
      {kCodePageShiftJis, "\x83\x83\n", "\x83\x83\r\n", true, 3, 4},
      {kCodePageShiftJis, "\x83\x5C\r", "\x83\x5C\r\n", true, 3, 4},
      {kCodePageShiftJis, "a\nb\x81", "a\r\nb\x81", true, 4, 5},  // a lead byte last
      {kCodePageShiftJis, "a\x81\0b"s, "a\x81", true, 2, 2},
  };
  for (const Case& c : cases) {
    testing_support::ScopedCodePage page(c.codePage);
    // Every place in a wide step the case can fall on.
    for (std::size_t plain = 0; plain <= 70; ++plain) {
      const std::string front(plain, 'x');
      const auto match = toolkit::MatchAdjustedLineBreaks(front + c.text, front + c.shown);
      const std::string name = testing::PrintToString(front + c.text);
      ASSERT_EQ(match.matches, c.matches) << c.codePage << " " << name;
      // Where they differ, they agree up to a line end of the case or, the plain start having
      // none, on nothing.
      const std::size_t agreedFront = c.matches || c.textBytes > 0 ? front.size() : 0;
      EXPECT_EQ(match.textBytes, agreedFront + c.textBytes) << name;
      EXPECT_EQ(match.shownBytes, agreedFront + c.shownBytes) << name;
    }
  }
}

// The comparison against the adjusting pass over random texts of the bytes that matter, shown
// as adjusted, with one byte changed, cut short or with one byte more.
TEST(AdjustedMatch, AgreesWithTheAdjustingPass) {
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x81', '\0'};
  for (const unsigned codePage : {kCodePageUtf8, kCodePageShiftJis}) {
    testing_support::ScopedCodePage page(codePage);
    for (int round = 0; round < 6000; ++round) {
      // Short texts dense with line ends, and long ones of ordinary lines.
      const bool dense = round % 2 == 0;
      std::string text(random() % (dense ? 80 : 400), 'a');
      for (char& c : text) {
        c = dense                ? alphabet[random() % (random() % 4 == 0 ? 6 : 5)]
            : random() % 40 != 0 ? alphabet[random() % 2]
                                 : alphabet[2 + random() % (random() % 8 == 0 ? 4 : 3)];
      }
      const std::string cut = text.substr(0, text.find('\0'));
      const std::string adjusted = toolkit::AdjustLineBreaks(cut);
      std::string shown = adjusted;
      switch (round / 2 % 4) {
        case 1:
          if (!shown.empty()) shown[random() % shown.size()] = alphabet[random() % 6];
          break;
        case 2:
          if (!shown.empty()) shown.pop_back();
          break;
        case 3:
          shown += alphabet[random() % 6];
          break;
      }
      const bool expected = shown.compare(0, adjusted.size(), adjusted) == 0;
      const auto match = toolkit::MatchAdjustedLineBreaks(text, shown);
      ASSERT_EQ(match.matches, expected)
          << "seed " << seed << " code page " << codePage << " " << testing::PrintToString(text)
          << " shown " << testing::PrintToString(shown);
      if (!expected) {
        // The start they agree on ends behind a line end, adjusts to the start of what is
        // shown, and leaves a rest that adjusts as it does within the whole.
        const std::string agreed = cut.substr(0, match.textBytes);
        ASSERT_LE(match.textBytes, cut.size()) << "seed " << seed;
        ASSERT_EQ(toolkit::AdjustLineBreaks(agreed), shown.substr(0, match.shownBytes))
            << "seed " << seed << " " << testing::PrintToString(text);
        ASSERT_EQ(toolkit::AdjustLineBreaks(agreed) +
                      toolkit::AdjustLineBreaks(cut.substr(match.textBytes)),
                  adjusted)
            << "seed " << seed << " " << testing::PrintToString(text);
        if (match.textBytes > 0) {
          ASSERT_EQ(agreed.back(), '\n') << "seed " << seed;
        }
        continue;
      }
      ASSERT_EQ(match.textBytes, cut.size()) << "seed " << seed;
      ASSERT_EQ(match.shownBytes, adjusted.size()) << "seed " << seed;
    }
  }
}

}  // namespace
