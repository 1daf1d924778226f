#include "common/errors/BlankText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"

namespace {

using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;

std::string Hex(std::string_view bytes) {
  std::string out;
  char buffer[4];
  for (const char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(c));
    out += buffer;
  }
  return out;
}

TEST(BlankText, TrimAllSpacesUnderBothCodePages) {
  struct Case {
    unsigned codePage;
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {kCodePageUtf8, "", ""},
      {kCodePageUtf8, " \t\r\n\x01", ""},
      {kCodePageUtf8, "\xE3\x80\x80", ""},
      {kCodePageUtf8, "\xE3\x80\x80 word \xE3\x80\x80", "word"},
      {kCodePageUtf8, "\t\xE3\x80\x80\xE3\x80\x80 a \xE3\x80\x80 b\n\xE3\x80\x80",
       "a \xE3\x80\x80 b"},
      // No byte is a trail byte under UTF-8.
      {kCodePageUtf8, "\x89\xE3\x80\x80", "\x89"},
      // The Shift-JIS space means nothing under UTF-8.
      {kCodePageUtf8, "\x81\x40", "\x81\x40"},

      {kCodePageShiftJis, "", ""},
      {kCodePageShiftJis, "\x81\x40", ""},
      {kCodePageShiftJis, "\x81\x40 word \x81\x40", "word"},
      {kCodePageShiftJis, " \x81\x40\t\x81\x40x\x81\x40 \x81\x40\r\n", "x"},
      // 0x89 0x81 is one character, 0x40 another: the last two bytes are no space.
      {kCodePageShiftJis, "\x89\x81\x40", "\x89\x81\x40"},
      {kCodePageShiftJis, "abc\x89\x81\x40 ", "abc\x89\x81\x40"},
      // 0x89 0x81 then a real space: an even run of lead-range bytes before it.
      {kCodePageShiftJis, "\x89\x81\x81\x40", "\x89\x81"},
      {kCodePageShiftJis, "A\x81\x40", "A"},
      // UTF-8's space is three ordinary bytes under Shift-JIS.
      {kCodePageShiftJis, "\xE3\x80\x80", "\xE3\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": " + Hex(c.text));
    const testing_support::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(Hex(TrimAllSpaces(c.text)), Hex(c.trimmed));
    EXPECT_EQ(IsBlankText(c.text), c.trimmed.empty());
  }
}

TEST(BlankText, EndsWithTextRefusesAMatchOnATrailByte) {
  struct Case {
    unsigned codePage;
    std::string sub;
    std::string text;
    bool ends;
  };
  const Case cases[] = {
      {kCodePageUtf8, "", "abc", true},
      {kCodePageUtf8, "bc", "abc", true},
      {kCodePageUtf8, "abc", "abc", true},
      {kCodePageUtf8, "Bc", "abc", false},  // case matters
      {kCodePageUtf8, "xabc", "abc", false},
      {kCodePageUtf8, "\x81\x40", "\x89\x81\x40", true},
      {kCodePageShiftJis, "\x81\x40", "\x89\x81\x40", false},
      {kCodePageShiftJis, "\x81\x40", "\x89\x81\x81\x40", true},
      {kCodePageShiftJis, "\x81\x40", "a\x81\x40", true},
      {kCodePageShiftJis, "\x40", "\x89\x81\x40", true},
      {kCodePageShiftJis, "\x81\x40", "\x81\x40", true},
      {kCodePageShiftJis, "\x81\x40", "\x40", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": " + Hex(c.sub) + "in " + Hex(c.text));
    const testing_support::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(EndsWithText(c.sub, c.text), c.ends);
  }
}

// An empty iSub matches at the position just after the text, and the trail-byte rule holds
// there too: behind a lone lead byte (an odd run of lead-range bytes) that position is a
// trail byte, and the answer is false.
TEST(BlankText, EndsWithTextOfAnEmptySubKeepsTheTrailByteRule) {
  struct Case {
    unsigned codePage;
    std::string text;
    bool ends;
  };
  const Case cases[] = {
      {kCodePageShiftJis, "", true},
      {kCodePageShiftJis, "abc", true},
      {kCodePageShiftJis, "\x89", false},
      {kCodePageShiftJis, "a\x89", false},
      {kCodePageShiftJis, "\x89\x81", true},       // a whole double-byte character
      {kCodePageShiftJis, "\x89\x81\x89", false},  // and a lone lead byte after it
      {kCodePageShiftJis, "\x89\x40", true},
      {kCodePageUtf8, "\x89", true},  // no byte is a trail byte outside a double-byte page
      {kCodePageUtf8, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": " + Hex(c.text));
    const testing_support::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(EndsWithText("", c.text), c.ends);
  }
}

}  // namespace
