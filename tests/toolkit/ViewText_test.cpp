// Loading a file for the log view in one pass: the text is exactly the whole file cut at its
// first NUL and line-broken, whatever falls on the borders of the pieces it is read in, and the
// common start with the text shown is counted on the way.
#include "toolkit/core/ViewText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "toolkit/core/LineBreaks.h"

namespace toolkit {
namespace {

using namespace std::string_literals;

constexpr std::size_t kPiece = 256 * 1024;  // the size the file is read in

std::size_t CommonStart(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Bytes put just before, across and just after the border of the first two pieces.
TEST(ViewText, PieceBordersChangeNothing) {
  struct Case {
    unsigned codePage;
    std::string atBorder;
  };
  const Case cases[] = {
      {platform::kCodePageUtf8, "\r\n"},  // a CR LF cut in two
      {platform::kCodePageUtf8, "\r\r"},  // a lone CR last in a piece
      {platform::kCodePageUtf8, "\n\r"},
      {platform::kCodePageUtf8, "\xE3\x83\x86"},  // a character cut in two stays bytes
      {platform::kCodePageUtf8, "ab\0cd"s},       // a NUL just after the border
      {platform::kCodePageShiftJis, "\x83\n"},    // a lead byte takes the LF of the next piece
      {platform::kCodePageShiftJis, "\x83\x83\n"},
      {platform::kCodePageShiftJis, "\x83\x83\x83\r\n"},
      {platform::kCodePageShiftJis, "\x82\xA0\r\n"},
  };
  for (const Case& c : cases) {
    testing_support::ScopedCodePage page(c.codePage);
    for (std::size_t shift = 0; shift <= c.atBorder.size(); ++shift) {
      std::string file(kPiece - shift, 'x');
      for (std::size_t i = 80; i < file.size(); i += 97) file[i] = '\n';
      file += c.atBorder + std::string(1000, 'y') + "\rtail";
      testing_support::TempDir dir;
      const std::string path = dir.Write("log.txt", file);
      std::string text = "old contents";
      const std::string expected = AdjustLineBreaks(file.substr(0, file.find('\0')));
      LoadViewText(path, text);
      EXPECT_EQ(text, expected) << testing::PrintToString(c.atBorder) << " shifted " << shift;
      // Compared with the text shown as it is read: all of it kept, then the shown text changed
      // in the last byte before the border.
      std::string shown = expected + "[ EOF ]\r\n";
      EXPECT_EQ(LoadViewText(path, text, shown, 1), expected.size()) << shift;
      EXPECT_EQ(text, "") << shift;
      shown[AdjustLineBreaks(file.substr(0, kPiece - shift)).size() - 1] ^= 0x40;
      const std::size_t common = CommonStart(expected, shown);
      EXPECT_EQ(LoadViewText(path, text, shown, 1), common) << shift;
      EXPECT_EQ(text, expected.substr(common)) << testing::PrintToString(c.atBorder) << shift;
    }
  }
}

// A text that begins with enough of the text shown keeps that start without copying it: only
// what follows is loaded; any other text is loaded whole. Texts that part anywhere.
TEST(ViewText, KeepsTheStartItSharesWithTheTextShown) {
  std::mt19937 random(7);
  std::string file;
  for (int i = 0; file.size() < 3 * kPiece; ++i) file += "line " + std::to_string(i) + "\n";
  testing_support::TempDir dir;
  const std::string path = dir.Write("log.txt", file);
  const std::string loaded = AdjustLineBreaks(file);
  for (int round = 0; round < 16; ++round) {
    std::string shown = loaded.substr(0, random() % loaded.size());
    if (round % 4 == 1 && !shown.empty()) shown[random() % shown.size()] = '#';
    if (round % 4 == 2) shown += "[ EOF ]\r\n";
    const std::size_t common = CommonStart(loaded, shown);
    const std::size_t keepAtLeast = round % 4 == 3 ? common + 1 : random() % (common + 1);
    std::string text = "old contents";
    const std::size_t kept = LoadViewText(path, text, shown, keepAtLeast);
    if (common >= keepAtLeast && keepAtLeast > 0) {
      EXPECT_EQ(kept, common) << round;
      EXPECT_EQ(text, loaded.substr(common)) << round;
    } else {
      EXPECT_EQ(kept, 0u) << round;
      EXPECT_EQ(text, loaded) << round;
    }
    std::string whole;
    EXPECT_EQ(LoadViewText(path, whole, shown, kKeepNothing), 0u);
    EXPECT_EQ(whole, loaded);
  }
}

}  // namespace
}  // namespace toolkit
