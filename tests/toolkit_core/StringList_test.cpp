/*
 * Pins how a string list is written to and read from comma text, one line in which items are
 * separated by commas and quoted where needed. ListOf and Read turn items into a list and text
 * into items, so the cases can compare plain vectors. Shift-JIS cases check that the second byte
 * of a character is never taken for syntax, and random lists are written and read back under both
 * code pages. Edits, plain text and index limits come last.
 */
#include "toolkit/core/StringList.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"

namespace {

using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;
using testing_support::ScopedCodePage;
using namespace std::string_literals;
using Items = std::vector<std::string>;

toolkit::TStringList ListOf(const Items& items) {
  toolkit::TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list;
}

Items Read(std::string_view text) {
  toolkit::TStringList list;
  // An entry put in first shows whether SetCommaText replaces the list or adds to it.
  list.Add("left over");
  list.SetCommaText(text);
  return list.Items();
}

TEST(StringList, WritesCommaText) {
  struct Case {
    Items items;
    std::string text;
  };
  // A blank or control character other than NUL, or a comma, puts an item in quotes, and a
  // quotation mark inside is doubled. A lone empty item is written as two quotation marks, since
  // nothing at all stands for the empty list; beside other items it needs no quotes.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a"}, "a"},
      {{"a", "b"}, "a,b"},
      {{"", ""}, ","},
      {{"a", "", "b"}, "a,,b"},
      {{"a", ""}, "a,"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"\t"}, "\"\t\""},
      {{"\x01x"}, "\"\x01x\""},
      {{"x\0y"s}, "x\0y"s},  // NUL is no blank
      {{"C:\\logs\\app.log", "C:\\My Logs\\b.log"}, "C:\\logs\\app.log,\"C:\\My Logs\\b.log\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListOf(c.items).CommaText(), c.text) << c.text;
  }
}

TEST(StringList, ReadsCommaText) {
  struct Case {
    std::string text;
    Items items;
  };
  // In x,"ab,c d"" the quotation mark after the comma opens a quoted entry, so the next comma and
  // the blank belong to it; the doubled mark gives one, and the text ends with the entry still
  // open: x and ab,c d" are read.
  const Case cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"\"\"", {""}},
      {"a,b", {"a", "b"}},
      {"  a ,\tb  ", {"a", "b"}},
      {"a,", {"a", ""}},  // a comma that ends the text adds an empty entry
      {"a, ", {"a"}},     // ... but not when blanks follow it
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"\"\",", {"", ""}},
      {"a b", {"a", "b"}},     // a blank ends a plain entry
      {"\"a\"b", {"a", "b"}},  // so does a closing quotation mark
      {"a\"b", {"a\"b"}},
      {"\"a b\",\"c d\"", {"a b", "c d"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"\"\"\"", {"\""}},
      {"\"abc", {"abc"}},  // unclosed: runs to the end
      {"x,\"ab,c d\"\"", {"x", "ab,c d\""}},
      {"\x01"
       "a\x1f",
       {"a"}},
      {"a\0b,c"s, {"a\0b"s, "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), c.items) << c.text;
  }
}

// Under Shift-JIS a lead byte takes the next byte along, so that byte is never a blank,
// comma or quotation mark, when reading or when deciding on quotes.
TEST(StringList, DoubleByteCharactersAreUnits) {
  {
    ScopedCodePage sjis(kCodePageShiftJis);
    EXPECT_EQ(Read("\x81,x"), Items{"\x81,x"});
    EXPECT_EQ(Read("\x81 x,y"), (Items{"\x81 x", "y"}));
    EXPECT_EQ(Read("\"\x81\"x\",y"), (Items{"\x81\"x", "y"}));
    // The first comma is the second byte of a character and the next one separates the items.
    EXPECT_EQ(ListOf({"\x81,", "b"}).CommaText(), "\x81,,b");
    // The blank calls for the quotes; the mark after 0x81 is half a character and is not doubled.
    EXPECT_EQ(ListOf({"\x81\" q"}).CommaText(), "\"\x81\" q\"");
    EXPECT_EQ(ListOf({"C:\\\x83\x5C\\a.log"}).CommaText(), "C:\\\x83\x5C\\a.log");
  }
  ScopedCodePage utf8(kCodePageUtf8);
  // The same bytes as in the first Shift-JIS case, but here 0x81 takes nothing along, so the comma
  // separates.
  EXPECT_EQ(Read("\x81,x"), (Items{"\x81", "x"}));
  EXPECT_EQ(ListOf({"\x81,", "b"}).CommaText(), "\"\x81,\",b");
}

// Gives 0 to 6 items. At least a third are made empty on purpose, because empty items are where
// commas and quotes are easiest to get wrong.
Items RandomItems(std::mt19937& random, const std::vector<std::string>& units) {
  Items items(random() % 7);
  for (std::string& item : items) {
    const unsigned length = random() % 3 == 0 ? 0 : random() % 12;
    for (unsigned i = 0; i < length; ++i) item += units[random() % units.size()];
  }
  return items;
}

TEST(StringList, CommaTextReadsBackAsTheSameList) {
  // The NUL needs the s suffix: as a plain literal it would become an empty string.
  const std::vector<std::string> common = {"a",    "Z",    "0", "\\", "/",    ".",   ":", " ", "\t",
                                           "\x01", "\x1f", ",", "\"", "\"\"", "\0"s, "~", "'"};
  struct Setup {
    unsigned codePage;
    std::vector<std::string> extra;
  };
  const Setup setups[] = {
      // Whole characters only: ソ and 表 end in 0x5C, ｱ is a single byte.
      {kCodePageShiftJis, {"\x83\x5C", "\x95\x5C", "\x81\x40", "\xB1", "\xEA\xA2", "\x88\x9F"}},
      {kCodePageUtf8, {"\xE3\x82\xBD", "\xE8\xA1\xA8", "\x81", "\xFF"}},
  };
  std::mt19937 random(20240517);
  for (const Setup& setup : setups) {
    ScopedCodePage page(setup.codePage);
    // Units are added whole because a lone lead byte at the end of an item would take the
    // separating comma along when read back.
    std::vector<std::string> units = common;
    units.insert(units.end(), setup.extra.begin(), setup.extra.end());
    for (int round = 0; round < 300; ++round) {
      const Items items = RandomItems(random, units);
      const std::string text = ListOf(items).CommaText();
      ASSERT_EQ(Read(text), items) << setup.codePage << " [" << text << "]";
    }
  }
}

TEST(StringList, EditsAndPlainText) {
  toolkit::TStringList list;
  list.Add("b");
  list.Insert(0, "a");
  // An index equal to the count is valid and appends; with two items left, 3 is one too far.
  list.Insert(2, "c");
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
  list.Delete(1);
  EXPECT_EQ(list.Items(), (Items{"a", "c"}));
  EXPECT_THROW(list.Insert(3, "x"), std::out_of_range);
  EXPECT_THROW(list.Delete(2), std::out_of_range);
  // The cast discards the result, as only the throw matters.
  EXPECT_THROW(static_cast<void>(list[2]), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Text(), "");
}

}  // namespace
