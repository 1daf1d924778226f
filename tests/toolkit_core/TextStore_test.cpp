#include "toolkit/core/TextStore.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/core/LineStarts.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Line starts read character by character from the front: behind every LF, and behind every CR
// that no LF follows. Under Shift-JIS a lead byte takes the byte after it, whatever it is.
std::vector<std::size_t> NaiveStarts(const std::string& text) {
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
  const auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; };
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (shiftJis && lead(c) && c <= 0xFC && i + 1 < text.size()) {
      ++i;
    } else if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

void ExpectMatches(const toolkit::TextStore& store, const std::string& model) {
  ASSERT_EQ(store.Size(), model.size());
  ASSERT_EQ(store.Copy(0, store.Size()), model);
  const std::vector<std::size_t> starts = NaiveStarts(model);
  ASSERT_EQ(store.LineCount(), static_cast<toolkit::LineNumber>(starts.size()))
      << testing::PrintToString(model);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const auto line = static_cast<toolkit::LineNumber>(i);
    ASSERT_EQ(store.LineStart(line), starts[i]) << "line " << i;
    const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : model.size();
    ASSERT_EQ(store.LineEndWithBreak(line), next);
    ASSERT_EQ(store.LineOf(starts[i]), line);
    longest = std::max(longest, next - starts[i]);
  }
  // The longest line, its break counted, sets the view's horizontal extent.
  EXPECT_EQ(store.LongestLine(), longest);
  // The count an index is sized by: exact, or over by second bytes under Shift-JIS.
  const std::size_t counted = toolkit::CountLineStarts(model);
  if (platform::ActiveCodePage() == platform::kCodePageShiftJis) {
    EXPECT_GE(counted, starts.size() - 1);
  } else {
    EXPECT_EQ(counted, starts.size() - 1);
  }
}

TEST(TextStore, CountOfLineStartsHoldsOverLongTexts) {
  // Long enough for the count's byte counters to be summed several times, and full of breaks.
  for (const std::string unit : {"\n", "\r", "\r\n", "ab\rc\n\n", "\n\r\r\nxyz"}) {
    std::string text;
    while (text.size() < 20000) text += unit;
    for (const std::size_t size : {text.size(), text.size() - 1, std::size_t{4097}}) {
      const std::string_view part = std::string_view(text).substr(0, size);
      std::vector<toolkit::BytePosition> starts;
      toolkit::AppendLineStarts(part, 0, part.size(), '\0', starts);
      EXPECT_EQ(toolkit::CountLineStarts(part), starts.size()) << testing::PrintToString(unit);
    }
  }
}

TEST(TextStore, LinesEndAtCrLfLoneCrAndLoneLf) {
  struct Case {
    unsigned codePage;
    std::string text;
    std::vector<std::string> lines;
  };
  constexpr unsigned utf8 = platform::kCodePageUtf8;
  constexpr unsigned sjis = platform::kCodePageShiftJis;
  const Case cases[] = {
      {utf8, "", {""}},
      {utf8, "a", {"a"}},
      {utf8, "a\r\nb\r\n", {"a", "b", ""}},
      {utf8, "a\rb\nc", {"a", "b", "c"}},
      {utf8, "\n\r", {"", "", ""}},
      {utf8, "\r\r\n\n", {"", "", "", ""}},
      {utf8,
       std::string(40, 'x') + "\r\n" + std::string(17, 'y'),
       {std::string(40, 'x'), std::string(17, 'y')}},
      // A lead byte keeps the CR or LF behind it as its second byte: no break there.
      {utf8, "abc\x82\r\ndef\r\n", {"abc\x82", "def", ""}},
      {sjis, "abc\x82\r\ndef\r\n", {"abc\x82\r", "def", ""}},
      {sjis, "abc\x82\r\r\ndef\r\n", {"abc\x82\r", "def", ""}},
      {sjis, "\x82\n\x82\rx", {"\x82\n\x82\rx"}},
      {sjis, "\x82\x82\r\n", {"\x82\x82", ""}},
      {sjis, "\x88\x9F\x88\r\n", {"\x88\x9F\x88\r", ""}},
  };
  for (const Case& c : cases) {
    testing_support::ScopedCodePage codePage(c.codePage);
    toolkit::TextStore store;
    store.Assign(c.text);
    std::vector<std::string> lines;
    for (int line = 0; line < store.LineCount(); ++line) {
      lines.push_back(store.Copy(store.LineStart(line), store.LineEnd(line)));
    }
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
  }
}

// Assignments, extensions and edits in random order, checked after each step against the text
// kept as a plain string; under Shift-JIS an edit can change how the bytes behind it pair. With
// a small `nearby` the bytes lie in many blocks, and lines and characters straddle their seams.
class TextStoreRandom : public testing::TestWithParam<std::tuple<unsigned, std::size_t>> {};

TEST_P(TextStoreRandom, EditsKeepBytesAndLineStarts) {
  testing_support::ScopedCodePage codePage(std::get<0>(GetParam()));
  const char alphabet[] = {'a', 'b', '\r', '\n', ' ', '\x81', '\x9F', '\xE0'};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    auto randomText = [&](std::size_t maxLength) {
      std::string text(pick(maxLength), ' ');
      for (char& c : text) c = alphabet[pick(sizeof alphabet - 1)];
      return text;
    };
    toolkit::TextStore store(std::get<1>(GetParam()));
    std::string model;
    for (int step = 0; step < 300; ++step) {
      switch (pick(6)) {
        case 5: {  // a grown log spliced behind what stays
          const std::size_t keep = pick(model.size());
          const std::string tail = randomText(80);
          store.Splice(keep, tail);
          model = model.substr(0, keep) + tail;
          break;
        }
        case 0: {  // taken over whole, as a load does it: the index dropped while it reads
          const bool dropped = pick(1) == 0;
          if (dropped) store.DropIndex();
          if (dropped && pick(3) == 0) {
            store.RestoreIndex();  // the reading failed
            break;
          }
          // Now and then more lines than the index has room for.
          model = randomText(pick(9) == 0 ? 20000 : 100);
          if (pick(1) == 0) {
            store.Assign(platform::MappedBytes(model), NaiveStarts(model).size() - 1);
          } else {
            store.Assign(model);
          }
          break;
        }
        case 1: {  // grows, as a log does, or is rewritten
          // The new text must begin with the first `prefix` bytes held; the rest goes.
          const std::size_t prefix = pick(model.size());
          const std::string expected =
              pick(3) == 0 ? randomText(60) : model.substr(0, prefix) + randomText(60);
          platform::MappedBytes text(expected);
          platform::MappedBytes spare;
          const bool extends =
              expected.compare(0, prefix, model, 0, prefix) == 0 && expected.size() >= prefix;
          EXPECT_EQ(store.TryExtend(text, prefix, spare), extends);
          if (extends) model = expected;
          break;
        }
        default: {
          const std::size_t from = pick(model.size());
          const std::size_t to = from + pick(std::min<std::size_t>(model.size() - from, 8));
          const std::string bytes = randomText(pick(1) == 0 ? 3 : 300);
          store.Replace(from, to, bytes);
          model.replace(from, to - from, bytes);
          break;
        }
      }
      ExpectMatches(store, model);
      if (HasFatalFailure()) FAIL() << "seed " << seed << " step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, TextStoreRandom,
                         testing::Combine(testing::Values(platform::kCodePageUtf8,
                                                          platform::kCodePageShiftJis),
                                          testing::Values(toolkit::BlockBytes::kNearby,
                                                          std::size_t{2}, std::size_t{40})));

TEST(TextStore, ExtensionHandsBackTheOldMemory) {
  toolkit::TextStore store;
  platform::MappedBytes first(std::string(1000, 'a'));
  const char* firstMemory = first.data();
  store.Assign(std::move(first));
  platform::MappedBytes second(std::string(1000, 'a') + "\r\nb");
  platform::MappedBytes spare;
  ASSERT_TRUE(store.TryExtend(second, 1000, spare));
  EXPECT_EQ(spare.data(), firstMemory);
  EXPECT_TRUE(spare.empty());
  EXPECT_EQ(store.LineCount(), 2);
  // A text that differs within the prefix is not taken.
  platform::MappedBytes third("x" + store.Copy(1, store.Size()));
  EXPECT_FALSE(store.TryExtend(third, 1000, spare));
  EXPECT_EQ(store.Copy(0, 1), "a");
}

}  // namespace

// An edit whose bytes find no room leaves the text before. The held bytes are mapped pages of the
// store's own, so this holds in the sanitizer's build too: its allocator is not asked.
static void InsertBeyondMemory() {
  toolkit::TextStore store;
  store.Assign("kept\r\ntext");
  const std::string bytes(std::size_t{256} << 20, 'x');
  testing_support::LimitAddressSpace(rlim_t{96} << 20);
  bool refused = false;
  try {
    store.Replace(4, 4, bytes);
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  const bool kept = store.Copy(0, store.Size()) == "kept\r\ntext" && store.LineCount() == 2 &&
                    store.LineStart(1) == 6 && store.LineOf(8) == 1;
  std::exit(refused && kept ? 0 : 1);
}

TEST(TextStoreDeathTest, KeepsItsTextWhenAnEditFindsNoMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InsertBeyondMemory(), testing::ExitedWithCode(0), "");
}

// The sanitizer's allocator reports an exhausted address space and stops the program instead of
// throwing std::bad_alloc, so the index's own allocation failing is tried in the ordinary build
// only; the case above covers the mapped bytes in both.
#if !defined(__SANITIZE_ADDRESS__)

// Memory running out while a text is taken over leaves the text before, whole and indexed. The
// index of a text of line breaks alone needs four times its bytes, which the child's address
// space is limited below.
static void AssignBeyondMemory() {
  toolkit::TextStore store;
  store.Assign("kept\r\ntext");
  std::string breaks(std::size_t{64} << 20, '\n');
  testing_support::LimitAddressSpace(rlim_t{96} << 20);
  bool refused = false;
  try {
    store.Assign(std::move(breaks));
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  const bool kept = store.Copy(0, store.Size()) == "kept\r\ntext" && store.LineCount() == 2 &&
                    store.LineStart(1) == 6 && store.LineOf(8) == 1;
  std::exit(refused && kept ? 0 : 1);
}

TEST(TextStoreDeathTest, KeepsItsTextWhenMemoryRunsOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AssignBeyondMemory(), testing::ExitedWithCode(0), "");
}

// 64 MiB of 8-byte lines, each ending in CR LF.
static platform::MappedBytes ShortLines(std::size_t lines) {
  platform::MappedBytes text;
  text.resize(lines * 8);
  for (std::size_t i = 0; i < lines; ++i) std::memcpy(text.data() + 8 * i, "012345\r\n", 8);
  return text;
}

// A text of short lines taken over whole after its index was dropped, as a load does it: the
// peak memory rises by the new text alone, not by an index beside the two texts (32 MiB here).
// Measured in a child of its own; the sanitizer's runtime moves these figures.
static void ReplaceWholeAndMeasure() {
  constexpr std::size_t kLines = std::size_t{8} << 20;
  toolkit::TextStore store;
  store.Assign(ShortLines(kLines), kLines);
  const long before = testing_support::StatusKib("VmRSS");
  store.DropIndex();
  store.Assign(ShortLines(kLines), kLines);
  const long rise = testing_support::StatusKib("VmHWM") - before;
  const bool indexed = store.LineCount() == static_cast<toolkit::LineNumber>(kLines) + 1 &&
                       store.LineStart(kLines / 2) == 8 * (kLines / 2) &&
                       store.LineOf(8 * kLines - 1) == static_cast<toolkit::LineNumber>(kLines) - 1;
  std::exit(indexed && rise < 48 * 1024 ? 0 : 1);
}

TEST(TextStoreDeathTest, ReplacesWholeWithoutHoldingTheOldIndex) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReplaceWholeAndMeasure(), testing::ExitedWithCode(0), "");
}

#endif
