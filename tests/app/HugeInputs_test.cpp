// Logs with huge lines: the log view shows them and following goes on; the last-line view keeps
// its own limit.
#include <fcntl.h>
#include <unistd.h>

#include <QScrollBar>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/FileStamps.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/core/ViewText.h"

namespace {

using testing_support::LocalTime;
using testing_support::SetModificationTime;

class HugeInputTest : public testing_support::ViewerTest {};

std::string CapacityError() {
  return platform::Utf8ToAnsi("文字列の大きさがメモの制限を越えました");
}

// Writes `head`, then `lineBytes` bytes of 'x' without a break, then `tail`, in pieces, so that
// the test never holds the whole file itself.
std::string WriteLongLineLog(const std::string& path, const std::string& head,
                             std::size_t lineBytes, const std::string& tail) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const std::string piece(1 << 20, 'x');
  for (std::size_t left = lineBytes; left > 0;) {
    const std::size_t n = std::min(left, piece.size());
    EXPECT_EQ(::write(fd, piece.data(), n), static_cast<ssize_t>(n));
    left -= n;
  }
  EXPECT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  return path;
}

void ExpectCapacityError(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), CapacityError());
  }
}

// A log of one huge line is shown like any other: only what is in sight is laid out.
TEST_F(HugeInputTest, FiftyMegabyteLineShowsScrollsAndFollowingGoesOn) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::size_t length = std::size_t{50} << 20;
  const std::string path = WriteLongLineLog(Dir().File("wide.log"), "short\r\n", length, "\r\nend");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);
  EXPECT_EQ(window.FFollowState, lsFollowing);
  EXPECT_EQ(StatusText(0), "Line:4");
  EXPECT_EQ(window.memLog->Line(1), std::string(4096, 'x'));
  EXPECT_EQ(LastLineText(), "end\r\n");

  // The horizontal scroll bar reaches the end of the long line, and the caret follows it there.
  QScrollBar* horizontal = window.memLog->horizontalScrollBar();
  EXPECT_GT(horizontal->maximum(), static_cast<int>(length / 8));
  const int lineStart = window.memLog->LineIndex(1);
  window.memLog->SetSel(lineStart + static_cast<int>(length), lineStart + static_cast<int>(length));
  EXPECT_GT(horizontal->value(), horizontal->maximum() / 2);
  window.memLog->repaint();

  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "\r\nmore";
  }
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 2));
  window.TimerTimer();
  EXPECT_EQ(StatusText(0), "Line:5");
  EXPECT_EQ(LastLineText(), "more\r\n");
  EXPECT_TRUE(window.memLog->LastReplacementRewroteEnd());
  ::unlink(path.c_str());
}

// The last-line view keeps the memo of a plain text widget, which lays a line out whole: there a
// line longer than the limit is refused with the capacity error.
TEST_F(HugeInputTest, LastLineViewRefusesALineBeyondItsLimit) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  window.OpenLogFile(WriteLog("l.log", "a\r\nlast"));
  ExpectCapacityError(
      [&] { window.memNewLn->SetText(std::string(toolkit::kMaxViewLineBytes + 1, 'y')); });
  EXPECT_EQ(LastLineText(), "last\r\n");
}

}  // namespace
