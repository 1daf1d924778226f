// The followed file under faults that other programs cause: truncation, replacement, a folder
// or a pipe in its place, no permission, a writer that appends while reloads run, and huge
// lines. Every reload shows a text the file really held or gives an error, and following goes
// on.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "settings/IniFile.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileStamps.h"
#include "toolkit/Application.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/Timer.h"

namespace {

using testing_support::LocalTime;
using testing_support::SetModificationTime;
using testing_support::ViewerTest;

const std::string kMarker = "[ EOF ]";

// The view's text up to the end marker: the file's text, or that text and the break the
// marker was put behind.
std::string ShownFileText(std::string view) {
  if (view.ends_with("\r\n")) view.resize(view.size() - 2);
  EXPECT_TRUE(view.ends_with(kMarker)) << view.substr(0, 80);
  return view.substr(0, view.size() - kMarker.size());
}

class FileFaultTest : public ViewerTest {
 protected:
  // Opens a log with a known stamp; later changes get stamps a step further each.
  T_Vemtra& OpenAt(const std::string& path) {
    T_Vemtra& window = Window();
    window.FCursorPos = cpAlwaysTop;
    SetModificationTime(path, Stamp());
    window.OpenLogFile(path);
    return window;
  }
  // Marks the file as changed and lets one timer tick look at it.
  void Tick(const std::string& path) {
    if (std::filesystem::exists(path)) SetModificationTime(path, Stamp());
    Window().TimerTimer();
  }
  std::time_t Stamp() { return LocalTime(2024, 5, 1, 12, 0, 0) + 4 * step_++; }

 private:
  int step_ = 0;
};

// Another program puts something else under the followed name. A timer tick shows what the
// name holds now, or keeps the view when it holds no file; once a file is back under the
// name, growing it is followed again.
TEST_F(FileFaultTest, WhatReplacesTheFollowedFile) {
  const auto appendLine = [](const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fd);
  };
  int pipeReader = -1;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> replace;
    std::string view;    // the view after the tick
    std::string status;  // the line panel after the tick
    std::function<void(const std::string& path)> afterwards = [](const std::string&) {};
  };
  const Case cases[] = {
      {"truncated to its first line",
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 5), 0); },
       "one\r\n" + kMarker + "\r\n", "Line:2"},
      {"truncated to nothing",
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, kMarker + "\r\n",
       "Line:1"},
      // The replacement is the file followed from then on.
      {"replaced by a rename",
       [&](const std::string& path) {
         const std::string fresh = path + ".new";
         appendLine(fresh, "new 1\r\n");
         ASSERT_EQ(::rename(fresh.c_str(), path.c_str()), 0);
       },
       "new 1\r\n" + kMarker + "\r\n", "Line:2"},
      // A folder has no file age: nothing is loaded and nothing fails, as when the file is
      // gone. Refresh reads it anyway and gives the file-open error; the view stays.
      {"turned into a folder",
       [](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
       },
       "one\r\ntwo\r\nthree\r\n" + kMarker + "\r\n", "Line:4",
       [&](const std::string& path) {
         EXPECT_THROW(Window().bbtnRefreshClick(), EFOpenError);
         EXPECT_EQ(LastLineText(), "three\r\n");
         ASSERT_EQ(::rmdir(path.c_str()), 0);
       }},
      // A pipe has a stamp but no size: the reload neither blocks nor takes bytes out of it,
      // and shows the empty text it had at opening.
      {"turned into a pipe",
       [&](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
         pipeReader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
         const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
         ASSERT_GE(writer, 0);
         ASSERT_EQ(::write(writer, "queued", 6), 6);
         ::close(writer);
       },
       kMarker + "\r\n", "Line:1",
       [&](const std::string& path) {
         char buffer[16];
         EXPECT_EQ(::read(pipeReader, buffer, sizeof buffer), 6);  // still all there
         ::close(pipeReader);
         ASSERT_EQ(::unlink(path.c_str()), 0);
       }},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        WriteLog("followed" + std::to_string(++number) + ".log", "one\r\ntwo\r\nthree\r\n");
    T_Vemtra& window = OpenAt(path);
    ASSERT_EQ(StatusText(0), "Line:4");
    const auto boxes = toolkit::TApplication::Instance().ErrorBoxesShown();

    c.replace(path);
    Tick(path);
    EXPECT_EQ(MemLogText(), c.view);
    EXPECT_EQ(StatusText(0), c.status);
    EXPECT_EQ(toolkit::TApplication::Instance().ErrorBoxesShown(), boxes);
    c.afterwards(path);

    appendLine(path, "again\r\n");
    Tick(path);
    EXPECT_EQ(LastLineText(), "again\r\n");
    EXPECT_EQ(window.FFollowState, lsFollowing);
  }
}

// The failing tick runs as an ordinary user: root reads files whatever their mode.
TEST_F(FileFaultTest, FileWithoutReadPermissionGivesTheOpenErrorAndFollowingGoesOn) {
  ASSERT_EQ(::chmod(Dir().Path().c_str(), 0755), 0);
  const std::string path = WriteLog("n.log", "readable\r\n");
  T_Vemtra& window = OpenAt(path);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  SetModificationTime(path, Stamp());
  const std::string outcome = testing_support::InOrdinaryUserChild([&] {
    try {
      window.TimerTimer();
    } catch (const EFOpenError& error) {
      return error.Message() + " | " + LastLineText();
    }
    return std::string("no error");
  });
  EXPECT_EQ(outcome,
            "ファイル \"" + path + "\". " + std::strerror(EACCES) + " は開けません | readable\r\n");

  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  WriteLog("n.log", "readable again\r\n");
  Tick(path);
  EXPECT_EQ(LastLineText(), "readable again\r\n");
  EXPECT_EQ(window.FFollowState, lsFollowing);
}

// A writer that appends all the time, without any lock, while the view reloads again and
// again: every text shown is a beginning of what the writer wrote, the line count never goes
// back, and none of the writer's writes fails.
TEST_F(FileFaultTest, FileGrowingWhileReadShowsConsistentBeginningsAndWriterIsUndisturbed) {
  const std::string path = WriteLog("grow.log", "");
  T_Vemtra& window = OpenAt(path);
  constexpr int kMaxLines = 50000;

  int stop[2];
  int started[2];
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(started), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(stop[1]);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    int failures = fd < 0 ? 1 : 0;
    char line[64];
    char ignored;
    // Bounded, so that a slow machine does not reload an ever larger file; paced a little,
    // so that the writing goes on while the reloads run.
    const timespec pace{0, 200000};
    for (int n = 0; ::read(stop[0], &ignored, 1) < 0; ++n) {
      if (n >= kMaxLines) {
        ::nanosleep(&pace, nullptr);
        continue;
      }
      const int length = std::snprintf(line, sizeof line, "line %07d of the growing log\r\n", n);
      if (::write(fd, line, static_cast<std::size_t>(length)) != length) ++failures;
      if (n == 100) (void)!::write(started[1], "s", 1);
      if (n % 20 == 0) ::nanosleep(&pace, nullptr);
    }
    ::_exit(failures == 0 ? 0 : 1);
  }
  ::close(stop[0]);
  ::close(started[1]);
  char byte;
  ASSERT_EQ(::read(started[0], &byte, 1), 1);

  std::vector<std::string> shown;
  int lastCount = 0;
  for (int reload = 0; reload < 30; ++reload) {
    window.bbtnRefreshClick();
    shown.push_back(ShownFileText(MemLogText()));
    const int count = window.memLog->LineCount();
    EXPECT_GE(count, lastCount);
    lastCount = count;
    // A reload is quicker than the writer: the next one waits until the file has grown, so that
    // the reloads meet the writing in progress rather than one state of it.
    const auto before = std::filesystem::file_size(path);
    for (int wait = 0; wait < 2000 && std::filesystem::file_size(path) == before; ++wait) {
      const timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  }
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write of the writer failed";

  const std::string written = testing_support::ReadAll(path);
  for (const std::string& text : shown) {
    // The marker follows the text directly after a final break, or behind a break of its own.
    const bool beginning =
        written.starts_with(text) ||
        (text.ends_with("\r\n") && written.starts_with(text.substr(0, text.size() - 2)));
    if (!beginning) {
      const auto diverges = static_cast<std::size_t>(
          std::mismatch(text.begin(), text.end(), written.begin(), written.end()).first -
          text.begin());
      ADD_FAILURE() << "shown text of " << text.size() << " bytes departs at byte " << diverges
                    << ": "
                    << testing::PrintToString(text.substr(diverges > 40 ? diverges - 40 : 0, 80))
                    << " instead of "
                    << testing::PrintToString(
                           written.substr(diverges > 40 ? diverges - 40 : 0, 80));
    }
  }
  EXPECT_NE(shown.front(), shown.back()) << "the file did not grow during the reloads";
  window.Timer->SetEnabled(false);
}

// A history value far longer than what is read: the first 2047 characters count, and the next
// addition leaves five entries.
TEST_F(FileFaultTest, HugeHistoryListIsCutAndShrinksAtTheNextAddition) {
  std::string list;
  for (int i = 0; list.size() < 100000; ++i) list += "/logs/file" + std::to_string(i) + ".log,";
  list.pop_back();
  TIniFile(HistoryIniPath()).WriteString("HISTORY", "LIST", list);

  const std::string path = WriteLog("new.log", "x\r\n");
  OpenAt(path);
  EXPECT_EQ(TIniFile(HistoryIniPath()).ReadString("HISTORY", "LIST", ""),
            path + ",/logs/file0.log,/logs/file1.log,/logs/file2.log,/logs/file3.log");
}

}  // namespace
