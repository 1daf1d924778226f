#include "toolkit/core/LineBreaks.h"

#include <gtest/gtest.h>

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
    testing_support::ScopedCodePage page(c.codePage);
    EXPECT_EQ(toolkit::AdjustLineBreaks(c.text), c.adjusted) << c.codePage << " " << c.text;
  }
}

}  // namespace
