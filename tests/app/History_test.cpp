/*
 * Drives the viewer's window against a history ini on disk and checks what opening a log stores
 * and what the File menu then shows. An open puts the log's path at the front of LIST under
 * HISTORY, and each drop-down builds its numbered captions from that value. The ini is where the
 * two sides meet, so a test can seed it by hand, through the window or from another process and
 * then look at either side.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "settings/IniFile.h"
#include "tests/app/ViewerFixture.h"
#include "toolkit/AnsiQt.h"

namespace {

using testing_support::ViewerTest;

class HistoryTest : public ViewerTest {
 protected:
  std::string StoredList() {
    // The default marks a LIST that was never written, as on a first run.
    return TIniFile(HistoryIniPath()).ReadString("HISTORY", "LIST", "<none>");
  }
  // The text goes in as given, so a name holding a comma must already carry its quotes.
  void StoreList(const std::string& commaText) {
    TIniFile(HistoryIniPath()).WriteString("HISTORY", "LIST", commaText);
  }
  // The File menu as it drops down: the captions after the fixed items.
  std::vector<std::string> DropDownEntries() {
    T_Vemtra& window = Window();
    // Emitting the signal runs the window's menu filling without opening a popup that would wait
    // for input.
    Q_EMIT window.Menu_File->aboutToShow();
    std::vector<std::string> captions;
    const QList<QAction*> items = window.Menu_File->actions();
    for (qsizetype i = window.FFileMenuBaseCount; i < items.size(); ++i) {
      captions.push_back(toolkit::ToAnsi(items[i]->text()));
    }
    return captions;
  }
  std::string Open(const std::string& name) {
    const std::string path = WriteLog(name, "x\r\n");
    Window().OpenLogFile(path);
    return path;
  }
};

TEST_F(HistoryTest, FirstRunHasNoEntriesAndTheFirstOpenCreatesTheFile) {
  EXPECT_TRUE(DropDownEntries().empty());
  // Still absent after the drop-down above: showing the menu writes nothing.
  EXPECT_EQ(StoredList(), "<none>");
  const std::string path = Open("first.log");
  EXPECT_EQ(StoredList(), path);
}

TEST_F(HistoryTest, KeepsTheNewestFiveNewestFirst) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 6; ++i) paths.push_back(Open("f" + std::to_string(i) + ".log"));
  // Six opens against a limit of five: f6 to f2 stay and f1, the oldest, drops out.
  EXPECT_EQ(StoredList(),
            paths[5] + "," + paths[4] + "," + paths[3] + "," + paths[2] + "," + paths[1]);

  // Reopening a listed file moves it to the front without growing the list.
  Window().OpenLogFile(paths[2]);
  EXPECT_EQ(StoredList(),
            paths[2] + "," + paths[5] + "," + paths[4] + "," + paths[3] + "," + paths[1]);
}

TEST_F(HistoryTest, NamesDifferingOnlyInCaseStayTwoEntries) {
  const std::string lower = Open("case.log");
  const std::string upper = Open("CASE.log");
  EXPECT_EQ(StoredList(), upper + "," + lower);
}

TEST_F(HistoryTest, NamesWithBlanksOrCommasComeBackAsOneEntry) {
  const std::string spaced = Open("my log.log");
  // Quotes keep the blank, and below the comma, from splitting one name into several entries.
  EXPECT_EQ(StoredList(), "\"" + spaced + "\"");
  const std::string comma = Open("a,b.log");
  EXPECT_EQ(StoredList(), "\"" + comma + "\",\"" + spaced + "\"");
  const auto entries = DropDownEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].rfind("&1 ", 0), 0u);
  // Only the number and the file name are compared, because a long folder part may be shortened.
  EXPECT_TRUE(entries[0].ends_with("a,b.log")) << entries[0];
  EXPECT_TRUE(entries[1].ends_with("my log.log")) << entries[1];
}

// What the File menu shows for a stored list, whoever wrote it.
TEST_F(HistoryTest, CaptionsOfStoredLists) {
  using ::testing::AllOf;
  using ::testing::ElementsAre;
  using ::testing::EndsWith;
  using ::testing::HasSubstr;
  using ::testing::IsEmpty;
  using ::testing::StartsWith;
  struct Case {
    const char* what;
    std::string iniText;
    ::testing::Matcher<std::vector<std::string>> captions;
  };
  const std::string deep = "/very/long/folder/names/that/do/not/fit/into/the/menu/entry/app.log";
  const std::string wide = std::string(120, 'W') + ".log";
  // For the overlong value, 2040 letters and the comma use 2041 of the 2047 characters, so six
  // remain: "bcdefg" is shown and "lmn" is lost.
  const Case cases[] = {
      {"a hand-edited list longer than five shows whole", "[HISTORY]\r\nLIST=a,b,c,d,e,f,g\r\n",
       ElementsAre("&1 a", "&2 b", "&3 c", "&4 d", "&5 e", "&6 f", "&7 g")},
      {"an empty value", "[HISTORY]\r\nLIST=\r\n", IsEmpty()},
      {"no key", "[HISTORY]\r\nOTHER=1\r\n", IsEmpty()},
      {"an overlong value is cut after 2047 characters, before it is split",
       "[HISTORY]\r\nLIST=" + std::string(2040, 'a') + ",bcdefghijk,lmn\r\n",
       ElementsAre("&1 " + std::string(2040, 'a'), "&2 bcdefg")},
      {"ampersands of a name are doubled", "[HISTORY]\r\nLIST=/logs/R&D.log\r\n",
       ElementsAre("&1 /logs/R&&D.log")},
      // Shortened to two hundred pixels; a bare name wider than that shows as the bare name.
      {"long names", "[HISTORY]\r\nLIST=" + deep + ",/a/" + wide + "\r\n",
       ElementsAre(AllOf(StartsWith("&1 "), HasSubstr(".../"), EndsWith("/app.log")),
                   "&2 " + wide)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One window serves all cases, so captions left from the case before would fail the next one.
    Dir().Write("vemtra.ini", c.iniText);
    EXPECT_THAT(DropDownEntries(), c.captions);
  }
}

TEST_F(HistoryTest, AnAdditionCutsAHandEditedListToFive) {
  StoreList("a,b,c,d,e,f,g");
  const std::string path = Open("new.log");
  // The limit applies on adding: the new path and the first four old entries make five, and e, f
  // and g go.
  EXPECT_EQ(StoredList(), path + ",a,b,c,d");
}

TEST_F(HistoryTest, DroppingTheMenuTwiceShowsTheEntriesOnceAndPicksUpOtherWriters) {
  StoreList("/logs/one.log");
  EXPECT_EQ(DropDownEntries().size(), 1u);
  EXPECT_EQ(DropDownEntries().size(), 1u);
  // Eight fixed items and one entry; a second drop that appended would give ten.
  EXPECT_EQ(Window().Menu_File->actions().size(), 9);

  // Another running copy adds an entry through the shared file.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    TIniFile(HistoryIniPath()).WriteString("HISTORY", "LIST", "/logs/two.log,/logs/one.log");
    // Leaves at once, so the forked copy neither runs the remaining tests nor the parent's exit
    // handlers.
    _exit(0);
  }
  int status = 0;
  // Waiting ensures the child's write is finished before the menu reads the file.
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_EQ(DropDownEntries(), (std::vector<std::string>{"&1 /logs/two.log", "&2 /logs/one.log"}));
}

TEST_F(HistoryTest, ChoosingAnEntryOpensItAlsoWhileFollowing) {
  const std::string first = Open("first.log");
  const std::string second = Open("second.log");
  // New content after the first open, so that the last line proves the file was read again.
  WriteLog("first.log", "first content\r\n");
  DropDownEntries();
  T_Vemtra& window = Window();
  // The list is second, first, so the older log sits one past the first entry.
  QAction* entryForFirst = window.Menu_File->actions()[window.FFileMenuBaseCount + 1];
  entryForFirst->trigger();
  EXPECT_EQ(window.FLogFileName, first);
  EXPECT_EQ(LastLineText(), "first content\r\n");
  EXPECT_EQ(window.FFollowState, lsFollowing);
  EXPECT_EQ(StoredList(), first + "," + second);
}

TEST_F(HistoryTest, AMissingEntryFailsToOpenAndStaysListed) {
  const std::string gone = Open("gone.log");
  ASSERT_EQ(unlink(gone.c_str()), 0);
  Open("other.log");
  const std::string before = StoredList();
  EXPECT_THROW(Window().OpenLogFile(gone), EFOpenError);
  // Had the failed open touched the list, the missing file would have moved ahead of other.log.
  EXPECT_EQ(StoredList(), before);
}

TEST_F(HistoryTest, AnUnwritableHistoryFileFailsAfterFollowingStarted) {
  // A folder in place of the file cannot be replaced, whoever runs the test.
  ASSERT_EQ(mkdir(HistoryIniPath().c_str(), 0755), 0);
  const std::string path = WriteLog("h.log", "x\r\n");
  try {
    Window().OpenLogFile(path);
    FAIL() << "the history write did not fail";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(error.Message(), HistoryIniPath() + " に書き込めません");
  }
  // The error comes after loading, so the log is shown and followed although its name was not
  // stored.
  EXPECT_EQ(Window().FFollowState, lsFollowing);
  EXPECT_EQ(LastLineText(), "x\r\n");
}

}  // namespace
