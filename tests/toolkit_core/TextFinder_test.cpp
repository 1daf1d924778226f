/*
 * Pins which half-open byte ranges a finder reports for plain, whole-word and regular expression
 * patterns under UTF-8 and Shift-JIS. Tests that depend on the code page set it before they build
 * a TextFinder, wrap the bytes in a SearchText and ask for the first, the last, all matches or a
 * count. Text split into pieces is held against the same bytes in one piece, and plain searches
 * also against a simple walk over the characters. At the end MatchCounter is started, stopped,
 * told what changed and started again, so that steps from one run serve the next.
 */
#include "toolkit/core/TextFinder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/core/MatchCounter.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
// Has to stand in the namespace of FindMatch, where GoogleTest finds it by argument-dependent
// lookup; failures then print ranges instead of raw bytes.
void PrintTo(const FindMatch& m, std::ostream* out) { *out << "[" << m.from << "," << m.to << ")"; }
}  // namespace toolkit

namespace {

using toolkit::FindMatch;
using toolkit::FindOptions;
using toolkit::SearchText;
using toolkit::TextFinder;
using toolkit::TextPieces;

constexpr unsigned kUtf8 = platform::kCodePageUtf8;
constexpr unsigned kSjis = platform::kCodePageShiftJis;

// The three flags are, in order, match case, whole words and regular expression; all are off for a
// plain search.
constexpr FindOptions kPlain{};
constexpr FindOptions kCase{true, false, false};
constexpr FindOptions kWords{false, true, false};
constexpr FindOptions kRegex{false, false, true};
constexpr FindOptions kRegexCase{true, false, true};
constexpr FindOptions kRegexWords{false, true, true};

// The finder is built anew on each call, so the code page of the case must already be active. The
// limit of 1000 lies far above the matches any case expects.
std::vector<FindMatch> AllIn(const std::string& text, const std::string& pattern,
                             FindOptions options) {
  const TextFinder finder(pattern, options);
  const SearchText search(TextPieces{text, {}});
  return finder.All(search, 0, text.size(), 1000);
}

// Expected ranges count bytes, not characters, and their end is exclusive.
struct Case {
  const char* name;
  unsigned codePage;
  std::string text;
  std::string pattern;
  FindOptions options;
  std::vector<FindMatch> expected;
};

TEST(TextFinder, MatchingRules) {
  // In the first umlaut case the letter takes two bytes, so the words lie at 0 to 6 and 7 to 13.
  // In the run 82 9F 9F 5C a search for 9F 5C lands on offset 2, and whether a character starts
  // there depends on the bytes before it: 82 9F is one pair, so it does. String literals are
  // broken after a hex escape where the next letter would otherwise be read as another hex digit.
  const std::vector<Case> cases = {
      // Case.
      {"ascii folds", kUtf8, "Error error ERROR", "error", kPlain, {{0, 5}, {6, 11}, {12, 17}}},
      {"match case", kUtf8, "Error error ERROR", "error", kCase, {{6, 11}}},
      {"unicode simple folding",
       kUtf8,
       "\xC3\x84rger \xC3\xA4rger",
       "\xC3\xA4rger",
       kPlain,
       {{0, 6}, {7, 13}}},
      {"greek final sigma folds",
       kUtf8,
       "\xCE\xA3\xCF\x83\xCF\x82",
       "\xCF\x83",
       kPlain,
       {{0, 2}, {2, 4}, {4, 6}}},
      {"full folding is not simple folding",
       kUtf8,
       "STRASSE",
       "stra\xC3\x9F"
       "e",
       kPlain,
       {}},
      {"unicode case kept with match case",
       kUtf8,
       "\xC3\x84 \xC3\xA4",
       "\xC3\xA4",
       kCase,
       {{3, 5}}},
      {"shift-jis folds ascii only",
       kSjis,
       "Abc \x82\x60"
       "bc",
       "abc",
       kPlain,
       {{0, 3}}},
      // Character starts.
      {"never on a shift-jis second byte",
       kSjis,
       "\x83\x41"
       "A",
       "A",
       kCase,
       {{2, 3}}},
      {"folded never on a second byte", kSjis, "\x83\x61\x83\x41", "a", kPlain, {}},
      {"double-byte pattern", kSjis, "\x83\x5C\x95\x5C", "\x95\x5C", kPlain, {{2, 4}}},
      {"second byte run counted back", kSjis, "\x82\x9F\x9F\x5C", "\x9F\x5C", kPlain, {{2, 4}}},
      // Whole words.
      {"whole words",
       kUtf8,
       "cat concat cat_ cat. (cat)",
       "cat",
       kWords,
       {{0, 3}, {16, 19}, {22, 25}}},
      {"letters of any script join a word",
       kUtf8,
       "\xC3\xA9"
       "cat cat\xE7\x8C\xAB cat",
       "cat",
       kWords,
       {{13, 16}}},
      {"regex whole words", kUtf8, "cat concat cats", "cats?", kRegexWords, {{0, 3}, {11, 15}}},
      {"shift-jis whole words",
       kSjis,
       "\x82\xA0"
       "ab ab",
       "ab",
       kWords,
       {{5, 7}}},
      // Line breaks.
      {"dot stops at a break", kUtf8, "a\r\nb a-b", "a.b", kRegex, {{5, 8}}},
      {"space class stays in its line", kUtf8, "a\r\nb a  b", "a\\s+b", kRegex, {{5, 9}}},
      {"named break spans lines", kUtf8, "a\r\nb", "a\\r\\nb", kRegex, {{0, 4}}},
      {"negated class kept in its line", kUtf8, "x1\r\n2,", "x[^,]*", kRegex, {{0, 2}}},
      {"anchors at every line",
       kUtf8,
       "ab\r\nab\rab\nab",
       "^ab$",
       kRegex,
       {{0, 2}, {4, 6}, {7, 9}, {10, 12}}},
      {"regex folds unless told", kUtf8, "Abc abc", "a[b]c", kRegex, {{0, 3}, {4, 7}}},
      {"regex match case", kUtf8, "Abc abc", "a[b]c", kRegexCase, {{4, 7}}},
      {"shift-jis regex decoded", kSjis, "x\x83\x5C\x83\x5Cy", "\x83\x5C+y", kRegex, {{1, 6}}},
      {"shift-jis regex on characters",
       kSjis,
       "\x83\x41"
       "A",
       "A",
       kRegexCase,
       {{2, 3}}},
      {"shift-jis regex dot takes a character",
       kSjis,
       "a\x95\x5C"
       "b",
       "a.b",
       kRegex,
       {{0, 4}}},
      {"a pair the decoder refuses still starts at its lead",
       kSjis,
       "\x82\x41"
       "a1\r\nab9",
       "a.\\d",
       kRegex,
       {{6, 9}}},
      {"a decoded step sees what stands in front of it",
       kSjis,
       "\x03\nao\nao",
       "\\nao",
       kRegexWords,
       {{1, 4}}},
      {"empty matches never count", kUtf8, "xx", "y*", kRegex, {}},
      {"pattern longer than the log", kUtf8, "ab", "abc", kPlain, {}},
      {"invalid bytes in the log are skipped",
       kUtf8,
       "\xFF"
       "ab\xC3",
       "ab",
       kRegex,
       {{1, 3}}},
  };
  for (const Case& c : cases) {
    const testing_support::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(AllIn(c.text, c.pattern, c.options), c.expected) << c.name;
  }
}

TEST(TextFinder, BadPatternsAreToldNotSearched) {
  struct Bad {
    unsigned codePage;
    std::string pattern;
    FindOptions options;
    TextFinder::Fault fault;
  };
  // The NUL pattern is given its length, as the literal alone would end at the NUL. A lone 0xC3 or
  // 0x83 is a lead byte whose second byte is absent, so it is no character in its code page.
  const std::vector<Bad> cases = {
      {kUtf8, "", kPlain, TextFinder::Fault::EmptyPattern},
      {kUtf8, std::string("a\0b", 3), kPlain, TextFinder::Fault::NulInPattern},
      {kUtf8, "a\xFF", kPlain, TextFinder::Fault::NotText},
      {kUtf8, "\xC3", kRegex, TextFinder::Fault::NotText},
      {kSjis, "\x83", kPlain, TextFinder::Fault::NotText},
      {kUtf8, "a(b", kRegex, TextFinder::Fault::BadExpression},
      {kUtf8, "a\\C", kRegex, TextFinder::Fault::BadExpression},
      {kUtf8, "[z-a]", kRegexWords, TextFinder::Fault::BadExpression},
  };
  for (const Bad& c : cases) {
    const testing_support::ScopedCodePage codePage(c.codePage);
    const TextFinder finder(c.pattern, c.options);
    EXPECT_EQ(finder.Problem(), c.fault) << testing::PrintToString(c.pattern);
    // Holds the bytes of some of the refused patterns, so a finder that searched in spite of its
    // fault would have something to find.
    const std::string text = "a(b a\xFF";
    const SearchText search(TextPieces{text, {}});
    EXPECT_FALSE(finder.First(search, 0, text.size()).has_value());
  }
  // The engine's words, with the place it stopped, against the pattern as written.
  const TextFinder bad("ab(", FindOptions{false, true, true});
  // Offset 3 is the end of the three-byte pattern, where the closing parenthesis is absent. Whole
  // words is on as well, and must not shift that offset.
  EXPECT_NE(bad.ProblemDetail().find("offset 3"), std::string::npos) << bad.ProblemDetail();
}

TEST(TextFinder, FirstAndLastKeepToTheirRange) {
  // The three matches start at 0, 9 and 14, and the ranges below begin or end right at or beside
  // these places.
  const std::string text = "one\r\ntwo one\r\none";
  const TextFinder finder("one", kPlain);
  const SearchText search(TextPieces{text, {}});
  EXPECT_EQ(finder.First(search, 1, text.size()), (FindMatch{9, 12}));
  EXPECT_EQ(finder.First(search, 0, 9), (FindMatch{0, 3}));
  // Starting at 1 loses the first match, and ending at 9 shuts out the one that starts there.
  EXPECT_FALSE(finder.First(search, 1, 9).has_value());
  EXPECT_EQ(finder.Last(search, 0, text.size()), (FindMatch{14, 17}));
  EXPECT_EQ(finder.Last(search, 0, 14), (FindMatch{9, 12}));
  // Overlapping starts are all candidates for the last one.
  const TextFinder twice("aa", kPlain);
  const std::string as = "aaaa";
  const SearchText run(TextPieces{as, {}});
  EXPECT_EQ(twice.Last(run, 0, 4), (FindMatch{2, 4}));
  // All goes on behind each match, so it reports 0 to 2 and 2 to 4 but not 1 to 3, which Last
  // would still consider.
  EXPECT_EQ(twice.All(run, 0, 4, 10).size(), 2u);
}

// The store's blocks give what one piece gives, wherever they are split; and plain text is found
// where a naive walk over the characters finds it.
TEST(TextFinder, MatchesAcrossTheGapAgreeWithOnePiece) {
  const unsigned seed = std::random_device{}();
  // The seed differs on each run, so it is printed to let a failing run be repeated.
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  // The second byte of the double-byte atom is the letter A, which tempts the patterns with an a
  // to match inside a character.
  const std::vector<std::string> atoms = {"a", "A", "b", "\r\n", "\n", " ", "\x83\x41", "_"};
  const std::vector<std::string> patterns = {"a", "ab", "aA", "a b", "\x83\x41", "b\r\na"};
  for (const unsigned codePage : {kUtf8, kSjis}) {
    const testing_support::ScopedCodePage active(codePage);
    for (int round = 0; round < 200; ++round) {
      std::string text;
      const int atomsInText = 1 + static_cast<int>(random() % 60);
      for (int i = 0; i < atomsInText; ++i) text += atoms[random() % atoms.size()];
      if (codePage == kUtf8) {
        // Shift-JIS bytes are no UTF-8 text; under UTF-8 they stand for a letter.
        for (auto pos = text.find("\x83\x41"); pos != std::string::npos;
             pos = text.find("\x83\x41"))
          text.replace(pos, 2, "\xC3\xA4");
      }
      // Edits that leave the text as it was split it into blocks where they were made.
      toolkit::TextStore store(1);
      store.Assign(text);
      std::size_t at = 0;
      for (int edit = 0; edit < 3; ++edit) {
        at = random() % (text.size() + 1);
        store.Replace(at, at, "");
        // An x goes in and comes out again at the same place; only the division into blocks may
        // change.
        store.Replace(at, at, "x");
        store.Replace(at, at + 1, "");
      }
      // Comparing offsets makes sense only if both searches see the same bytes.
      ASSERT_EQ(store.Copy(0, store.Size()), text);
      const SearchText split(store.Pieces());
      const SearchText whole(TextPieces{text, {}});
      for (const std::string& raw : patterns) {
        std::string pattern = raw;
        // Follows the replacement made in the text, or this pattern would not be valid UTF-8.
        if (codePage == kUtf8 && pattern == "\x83\x41") pattern = "\xC3\xA4";
        for (const FindOptions options : {kPlain, kCase, kWords, kRegex}) {
          const TextFinder finder(pattern, options);
          ASSERT_EQ(finder.All(split, 0, text.size(), 1000),
                    finder.All(whole, 0, text.size(), 1000))
              << "seed " << seed << " text " << testing::PrintToString(text) << " gap " << at;
        }
        // The naive walk: every character start where the bytes agree, ASCII letters folded.
        const TextFinder plain(pattern, kPlain);
        std::vector<FindMatch> naive;
        // Steps by whole characters, so no match can begin on a second byte.
        for (std::size_t pos = 0; pos < text.size(); pos += platform::CharacterBytesAt(text, pos)) {
          // A pattern that runs over the end here does so at every later position too.
          if (pos + pattern.size() > text.size()) break;
          bool same = true;
          for (std::size_t i = 0; i < pattern.size() && same; ++i) {
            const auto a = static_cast<unsigned char>(text[pos + i]);
            const auto b = static_cast<unsigned char>(pattern[i]);
            // Setting bit 0x20 turns A, 0x41, into a, 0x61. The fold is refused on a second byte,
            // where the two values belong to different characters; equal bytes have already
            // passed.
            same = a == b || (std::isalpha(a) && std::isalpha(b) && (a | 0x20) == (b | 0x20) &&
                              !platform::IsTrailByteAt(text, pos + i));
          }
          // A match may begin only where the last one ended or later, as All counts them.
          if (same && (naive.empty() || naive.back().to <= pos))
            naive.push_back({pos, pos + pattern.size()});
        }
        ASSERT_EQ(plain.All(split, 0, text.size(), 1000), naive)
            << "seed " << seed << " text " << testing::PrintToString(text);
      }
    }
  }
}

// Pieces shorter and longer than a seam's reach, with a match across and beside every seam:
// searched in place and in the seams' copies, they give what one piece gives.
TEST(TextFinder, PiecesOfAnySizeAgreeWithOnePiece) {
  constexpr std::size_t kReach = SearchText::kSeamReach;
  // Sizes just below, at and just above the reach, and several times it, with tiny pieces between
  // them so that one seam's reach can cover other seams.
  const std::vector<std::size_t> sizes = {1,  kReach - 1, 3, 2 * kReach + 5, kReach,
                                          10, kReach + 1, 2, 3 * kReach};
  std::string text;
  std::vector<std::size_t> seams;
  for (const std::size_t size : sizes) {
    // Dots fill the text because no pattern below contains one.
    text += std::string(size, '.');
    seams.push_back(text.size());
  }
  for (const std::size_t seam : seams) {
    // The first place puts three bytes on each side of the seam, the second lies wholly behind it.
    // The first seam is at 1, so the distance is cut to 1 there and does not fall below 0.
    for (const std::size_t at : {seam - std::min<std::size_t>(seam, 3), seam + 20}) {
      // Six bytes replace six, so the recorded seams stay right; a needle that would run over the
      // end is left out.
      if (at + 6 <= text.size()) text.replace(at, 6, "needle");
    }
  }
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (const std::size_t seam : seams) {
    // Views into the text, so it must not be changed after this point.
    pieces.push_back(std::string_view(text).substr(start, seam - start));
    start = seam;
  }
  const SearchText split{TextPieces(pieces)};
  // Makes sure the pieces were not joined, or there would be no seams to test.
  ASSERT_EQ(split.Pieces().Count(), sizes.size());
  const SearchText whole(TextPieces{text, {}});
  for (const FindOptions options : {kPlain, kRegex}) {
    // With a needle set across a seam, "dle" begins right on it and "needle" spans it, while "d"
    // is too short to cross any.
    for (const char* pattern : {"needle", "dle", "d"}) {
      const TextFinder finder(pattern, options);
      // Needles close to each other overwrite one another: twelve stay whole.
      const auto expected = finder.All(whole, 0, text.size(), 1000);
      EXPECT_EQ(expected.size(), 12U) << pattern;
      EXPECT_EQ(finder.All(split, 0, text.size(), 1000), expected) << pattern;
      EXPECT_EQ(finder.Last(split, 0, text.size()), finder.Last(whole, 0, text.size())) << pattern;
    }
  }
}

TEST(TextFinder, CountStopsWhenCancelledAndTellsWhereItStands) {
  std::string text;
  // Each line is 17 bytes with its hit at bytes 12 to 14, so the text has 5.1 million bytes and a
  // step can be checked by division: at 34, behind two lines, (34 + 16) / 17 gives 2, and at 32,
  // the end of the second hit, 48 / 17 gives 2 as well.
  for (int i = 0; i < 300000; ++i) text += "line with a hit\r\n";
  const TextFinder finder("hit", kPlain);
  const SearchText search(TextPieces{text, {}});
  std::vector<std::pair<std::size_t, std::size_t>> steps;
  const auto whole =
      finder.Count(search, 0, text.size(), 0, nullptr, [&](std::size_t at, std::size_t count) {
        steps.push_back({at, count});
      });
  EXPECT_EQ(whole.count, 300000u);
  EXPECT_FALSE(whole.cancelled);
  // The third step is used below, so the test cannot go on without it.
  ASSERT_GT(steps.size(), 3u);
  // Each step's count is the matches before where it stands.
  for (const auto& [at, count] : steps) EXPECT_EQ(count, (at + 16) / 17);
  // Resuming from a step counts the rest.
  const auto [at, count] = steps[2];
  // The count so far goes in and is added to, so the result is the total and not the rest.
  EXPECT_EQ(finder.Count(search, at, text.size(), count, nullptr, nullptr).count, 300000u);
  std::atomic<bool> cancel{true};
  // The flag is set before the search begins, so it has to stop without progress and name the
  // start as the place to resume.
  const auto stopped = finder.Count(search, 0, text.size(), 0, &cancel, nullptr);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.resumeAt, 0u);
}

}  // namespace

namespace {

// The counting thread against a count made in one go: after the text grew behind a kept part,
// only the part from the change's line on is counted again, and the total is the whole count.
TEST(MatchCounter, CountsAgainOnlyFromAChange) {
  std::string text;
  // Every third line has a hit: 50000 lines with one and 100000 with "nothing".
  for (int i = 0; i < 150000; ++i) text += i % 3 == 0 ? "a hit here\r\n" : "nothing\r\n";
  toolkit::TextStore store;
  store.Assign(text);
  // Shared ownership lets the counting thread and the test hold the same finder.
  auto finder = std::make_shared<const TextFinder>("hit", kPlain);
  toolkit::MatchCounter counter;
  counter.Start(finder, store.Pieces());
  while (!counter.Current().done) std::this_thread::yield();
  EXPECT_EQ(counter.Current().count, 50000u);

  // The text grows at its end: a splice, as a reload of a growing log makes it.
  counter.Stop();
  // The last line is "nothing" and its break, 9 bytes, so the cut leaves "nothin" and the splice
  // turns it into "nothinere hit". With the two hits on the new line that makes 50003.
  const std::size_t keep = text.size() - 3;
  store.Splice(keep, "ere hit\r\nhit hit\r\n");
  // Forgets from the start of the changed line, not from the cut, since the whole line may now
  // match differently. This comes between Stop and Start, so the next run begins with only the
  // steps that still hold.
  counter.ForgetFrom(store.LineStart(store.LineOf(keep)));
  const auto [from, before] = counter.StepBefore(keep);
  EXPECT_GT(from, text.size() / 2);  // what stood before the change was kept
  counter.Start(finder, store.Pieces());
  while (!counter.Current().done) std::this_thread::yield();
  const SearchText search(store.Pieces());
  // The reference starts at 0 with no earlier count, so it owes nothing to the kept steps.
  const std::size_t whole = finder->Count(search, 0, store.Size(), 0, nullptr, nullptr).count;
  EXPECT_EQ(whole, 50003u);
  EXPECT_EQ(counter.Current().count, whole);
  EXPECT_LE(before, whole);

  // A new finder starts over; stopping mid-way leaves a count that resumes.
  auto other = std::make_shared<const TextFinder>("nothing", kPlain);
  // Counts kept for "hit" say nothing about another pattern, so the counter must not build on
  // them.
  counter.Start(other, store.Pieces());
  // Comes right after the start, so the stop can fall anywhere in the text; the final count must
  // be the same wherever it does.
  counter.Stop();
  counter.Start(other, store.Pieces());
  while (!counter.Current().done) std::this_thread::yield();
  // The splice cut the last line's "nothing" short.
  EXPECT_EQ(counter.Current().count, 99999u);
}

}  // namespace
