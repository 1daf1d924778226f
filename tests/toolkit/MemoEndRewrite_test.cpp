#include <gtest/gtest.h>

#include <QTextCursor>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/TempDir.h"
#include "toolkit/Memo.h"
#include "toolkit/core/LineBreaks.h"
#include "toolkit/core/ViewText.h"

namespace toolkit {
namespace {

// When a replacement may rewrite only the end. The texts always end as the whole text would.
TEST(MemoEndRewrite, OnlyAGrownTextOfAnUneditedViewRewritesTheEnd) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    bool edit;
    bool rewroteEnd;
  };
  const Case cases[] = {
      {"grown", "a\r\nb", "a\r\nbc\r\nd", false, true},
      {"unchanged", "a\r\nb\r\n", "a\r\nb\r\n", false, true},
      {"no complete line yet", "ab", "abc", false, false},
      {"changed before the end", "a\r\nb", "x\r\nbc", false, false},
      {"shorter", "a\r\nbc", "a\r\nb", false, false},
      {"edited by the user", "a\r\nb", "a\r\nbc", true, false},
  };
  for (const Case& c : cases) {
    TMemo memo;
    memo.SetText(c.before);
    memo.AppendLine("[ EOF ]");
    if (c.edit) memo.textCursor().insertText(QStringLiteral("typed"));
    memo.ReplaceText(c.after);
    EXPECT_EQ(memo.LastReplacementRewroteEnd(), c.rewroteEnd) << c.name;
    EXPECT_EQ(memo.Text(), c.after) << c.name;
    EXPECT_EQ(memo.SelStart(), 0) << c.name;
  }
}

TEST(MemoEndRewrite, AnOverlongLineArrivingAtTheEndIsRefusedAndTheTextKept) {
  TMemo memo;
  const std::string start = "a\r\n" + std::string(kMaxViewLineBytes, 'x');
  memo.SetText(start);
  EXPECT_THROW(memo.ReplaceText(start + "y"), Exception);
  EXPECT_EQ(memo.Text(), start);
  memo.ReplaceText(start + "\r\ny");  // a break in time keeps the line at the limit
  EXPECT_TRUE(memo.LastReplacementRewroteEnd());
  EXPECT_EQ(memo.LineCount(), 3);
}

// A followed log loads each text into the memory of the one before last, and the text it
// loads there is the file's, whatever that memory held.
TEST(MemoEndRewrite, EndRewritesHandBackTheOldTextsMemoryForTheNextLoad) {
  testing_support::TempDir dir;
  std::string content = std::string(4000, 'x') + "\n";
  const std::string path = dir.Write("log.txt", content);
  TMemo memo;
  memo.LoadFromFile(path);
  std::vector<const char*> memories;
  for (int round = 0; round < 5; ++round) {
    content += "line " + std::to_string(round) + "\n";
    dir.Write("log.txt", content);
    std::string text = memo.TakeSpareBuffer();
    LoadViewText(path, text);
    memories.push_back(text.data());
    memo.ReplaceText(std::move(text));
    ASSERT_TRUE(memo.LastReplacementRewroteEnd()) << round;
    EXPECT_EQ(memo.Text(), AdjustLineBreaks(content)) << round;
    if (round >= 2) {
      EXPECT_EQ(memories[round], memories[round - 2]) << round;
    }
  }
  memo.SetText("other\r\n");  // a whole replacement needs the memory itself
  EXPECT_TRUE(memo.TakeSpareBuffer().empty());
}

}  // namespace
}  // namespace toolkit
