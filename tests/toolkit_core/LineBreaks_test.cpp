/*
 * Checks that AdjustLineBreaks and AdjustLineBreaksInPlace turn each CR LF, lone CR and lone LF
 * into CR LF with equal results. Literal cases come first, then random texts judged by a simple
 * model, and last a text that needs no change. The outcome depends on the code page in force, as a
 * Shift-JIS lead byte takes the byte behind it along, even a CR or LF.
 */
#include "toolkit/core/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"

namespace {

using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;
using namespace std::string_literals;

TEST(LineBreaks, EveryLineEndBecomesCrLf) {
  struct Case {
    unsigned codePage;
    std::string text;
    std::string adjusted;
  };
  const Case cases[] = {
      {kCodePageUtf8, "", ""},
      {kCodePageUtf8, "abc", "abc"},
      {kCodePageUtf8, "a\r\nb\r\n", "a\r\nb\r\n"},
      {kCodePageUtf8, "a\rb\nc", "a\r\nb\r\nc"},
      {kCodePageUtf8, "\n\r", "\r\n\r\n"},
      {kCodePageUtf8, "\r\r\n\n", "\r\n\r\n\r\n"},
      {kCodePageUtf8, "\r", "\r\n"},
      {kCodePageUtf8, "x\0\ny"s, "x\0\r\ny"s},
      {kCodePageUtf8, "\x81\n", "\x81\r\n"},  // no lead bytes under UTF-8
      {kCodePageShiftJis, "\x83\x5C\n", "\x83\x5C\r\n"},
      {kCodePageShiftJis, "\x81\n", "\x81\n"},        // a lead byte takes the LF along
      {kCodePageShiftJis, "\x81\r\n", "\x81\r\r\n"},  // ... or the CR, leaving a lone LF
      {kCodePageShiftJis, "\x83\x83\n", "\x83\x83\r\n"},
      {kCodePageShiftJis, "a\nb\x81", "a\r\nb\x81"},  // a lead byte as the last byte stays
  };
  for (const Case& c : cases) {
    // The passes take no code page argument, so it has to be set before either is called.
    testing_support::ScopedCodePage page(c.codePage);
    EXPECT_EQ(toolkit::AdjustLineBreaks(c.text), c.adjusted) << c.codePage << " " << c.text;
    std::string inPlace = c.text;
    toolkit::AdjustLineBreaksInPlace(inPlace);
    EXPECT_EQ(inPlace, c.adjusted) << c.codePage << " in place " << c.text;
  }
}

// Both passes against a plain byte-by-byte statement of the rule, over short texts made of the
// bytes that matter.
TEST(LineBreaks, InPlaceAndCopyingPassAgreeWithTheRule) {
  const auto byRule = [](const std::string& text, bool doubleByte) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\r' || c == '\n') {
        out += "\r\n";
        // The LF of a pair is skipped, or CR LF would give two breaks.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        out += text[i];
        // 0x81 is the only lead byte in the alphabet below, so testing for it is enough. In
        // Shift-JIS, 81 CR LF copies the CR with the 81, then the LF becomes CR LF: 81 CR CR LF.
        if (doubleByte && c == 0x81 && i + 1 < text.size()) out += text[++i];
      }
    }
    return out;
  };
  std::mt19937 random(11);
  const char alphabet[] = {'a', '\r', '\n', '\x81'};
  for (const unsigned codePage : {kCodePageUtf8, kCodePageShiftJis}) {
    testing_support::ScopedCodePage page(codePage);
    for (int round = 0; round < 3000; ++round) {
      // Lengths run from 0 to 23, so empty texts occur too.
      std::string text(random() % 24, 'a');
      for (char& c : text) c = alphabet[random() % 4];
      const std::string expected = byRule(text, codePage == kCodePageShiftJis);
      ASSERT_EQ(toolkit::AdjustLineBreaks(text), expected) << codePage;
      std::string inPlace = text;
      toolkit::AdjustLineBreaksInPlace(inPlace);
      ASSERT_EQ(inPlace, expected) << codePage;
    }
  }
}

TEST(LineBreaks, InPlaceLeavesATextWithCrLfEndsAlone) {
  std::string text(4096, 'x');
  // Two bytes replace two, so the size stays 4096 and the pairs stand at 98, 198 and so on up to
  // 3998.
  for (std::size_t i = 98; i + 1 < text.size(); i += 100) text.replace(i, 2, "\r\n");
  const std::string before = text;
  const char* const memory = text.data();
  toolkit::AdjustLineBreaksInPlace(text);
  EXPECT_EQ(text, before);
  // An unchanged address shows that the text was not moved to a new buffer.
  EXPECT_EQ(text.data(), memory);
}

}  // namespace
