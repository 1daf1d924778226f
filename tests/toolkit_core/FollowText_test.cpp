#include "toolkit/core/FollowText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "toolkit/core/LineBreaks.h"
#include "toolkit/core/LineStarts.h"

namespace {

using namespace std::string_literals;

// What a followed file gives the view: the bytes that stay of those shown, what follows them,
// and whether the view should still look for its received text at the start.
TEST(FollowText, KeepsTheReceivedStartAndStripsByThePolicy) {
  struct Case {
    std::string name;
    std::string shown;
    std::string file;
    toolkit::BytePosition received;  // 0: edited, or nothing may stay
    bool strip;
    toolkit::BytePosition kept;
    std::string text;
    bool compare;
  };
  const Case cases[] = {
      {"grown", "a\r\nb\r\n", "a\nb\nc\n", 6, false, 6, "c\r\n", false},
      {"edited since", "a\r\nb\r\n", "a\nb\nc\n", 0, false, 0, "a\r\nb\r\nc\r\n", false},
      {"rewritten", "a\r\nb\r\n", "x\n", 6, false, 0, "x\r\n", false},
      {"shorter than received", "a\r\nb\r\n", "a\n", 6, false, 0, "a\r\n", false},
      {"cut at a NUL", "", std::string("a\nb\0c", 5), 0, false, 0, "a\r\nb", false},
      {"grown, blanks stripped from the new end", "a\r\nb", "a\nb\n  c  \n", 4, true, 4, "\r\n  c",
       false},
      {"grown by blanks only", "a\r\nb", "a\nb\n\n  \n", 4, true, 4, "", false},
      {"blanks come at the front", "a\r\nb", "  a\nb\nc", 4, true, 0, "a\r\nb\r\nc", true},
      {"stripping newly on", " a\r\n", " a\nb\n", 4, true, 0, "a\r\nb", true},
      {"kept end blank, grown by blanks", "a\r\n", "a\n\n", 3, true, 0, "a", false},
      {"all blanks", "", " \r\n\t", 0, true, 0, "", true},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("log.txt", c.file);
    toolkit::FollowStep step =
        toolkit::ReadFollowedFile(path, c.shown, c.received, c.strip, platform::MappedBytes());
    EXPECT_EQ(step.kept, c.kept) << c.name;
    EXPECT_EQ(std::string(std::string_view(step.text)), c.text) << c.name;
    EXPECT_EQ(step.compare, c.compare) << c.name;
  }
}

// A whole text comes with the count of its line ends, as its index counts its lines: after
// stripping too, and with a Shift-JIS character cut by the stripping. A text that kept the
// shown start has no count.
TEST(FollowText, CountsTheLineEndsOfAWholeText) {
  struct Case {
    unsigned codePage;
    std::string file;
    bool strip;
  };
  const Case cases[] = {
      {platform::kCodePageUtf8, "", false},
      {platform::kCodePageUtf8, "a\nb\r\nc\rd", false},
      {platform::kCodePageUtf8, "\n\r\n\r\r", false},
      {platform::kCodePageUtf8, "a\nb\0c\n"s, false},
      {platform::kCodePageUtf8, "\r\n \n\ta\nb\n \r\n\n", true},
      {platform::kCodePageUtf8, "\n\n\r\n ", true},
      {platform::kCodePageShiftJis, "\x83\n\x83\x83\n", false},
      {platform::kCodePageShiftJis, "a\n\x83\n\n", true},  // the stripping cuts the character
      {platform::kCodePageShiftJis, "\n a\x83\r\n", true},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    testing_support::ScopedCodePage page(c.codePage);
    const std::string path = dir.Write("log.txt", c.file);
    const toolkit::FollowStep step =
        toolkit::ReadFollowedFile(path, {}, 0, c.strip, platform::MappedBytes());
    std::vector<toolkit::BytePosition> starts;
    toolkit::AppendLineStarts(step.text, 0, step.text.size(), '\0', starts);
    ASSERT_TRUE(step.lineEnds.has_value()) << testing::PrintToString(c.file);
    EXPECT_EQ(*step.lineEnds, starts.size()) << testing::PrintToString(c.file);
  }
  const std::string path = dir.Write("log.txt", "a\nb\n");
  EXPECT_FALSE(toolkit::ReadFollowedFile(path, "a\r\n", 3, false, {}).lineEnds.has_value());
}

// The checkpoints a step gives hold for the text the view then shows: the file's bytes in front
// of each make the text's bytes in front of it. Blanks stripped from the end take the ones behind
// it along; blanks stripped from the front move the whole text, so none are left.
TEST(FollowText, CheckpointsHoldForTheTextShown) {
  std::string lines;
  for (int i = 0; lines.size() < 2 * toolkit::kCheckpointBytes + 1000; ++i) {
    lines += "line " + std::to_string(i) + "\n";
  }
  const std::string blanks(toolkit::kCheckpointBytes + 10, '\n');
  struct Case {
    std::string name;
    std::string file;
    std::size_t checkpoints;
  };
  const Case cases[] = {
      {"as it is", lines, 3},
      {"a blank end stripped past a checkpoint", lines + blanks, 3},
      {"blanks at the front", " " + lines, 0},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("log.txt", c.file);
    const toolkit::FollowStep step = toolkit::ReadFollowedFile(path, {}, 0, true, {});
    EXPECT_EQ(step.checkpoints.size(), c.checkpoints) << c.name;
    for (const toolkit::LoadCheckpoint& at : step.checkpoints) {
      ASSERT_LE(at.textOffset, step.text.size()) << c.name;
      EXPECT_EQ(std::string_view(step.text).substr(0, at.textOffset),
                toolkit::AdjustLineBreaks(std::string_view(c.file).substr(0, at.fileOffset)))
          << c.name << " at " << at.fileOffset;
    }
  }
}

}  // namespace
