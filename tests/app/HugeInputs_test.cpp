// Logs with lines too long to show: the capacity error, the previous text kept, following goes
// on; and a line at the limit still shows.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/FileStamps.h"
#include "toolkit/Memo.h"
#include "toolkit/ViewText.h"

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

TEST_F(HugeInputTest, LogOfOneGigabyteLineIsRefusedWithTheCapacityError) {
  T_Vemtra& window = Window();
  const std::string path =
      WriteLongLineLog(Dir().File("huge.log"), "", std::size_t{1} << 30, "\r\n");
  ExpectCapacityError([&] { window.OpenLogFile(path); });
  EXPECT_EQ(window.FFollowState, lsNoFile);
  EXPECT_EQ(MemLogText(), "");
  ::unlink(path.c_str());
}

TEST_F(HugeInputTest, FiftyMegabyteLineKeepsTheViewAndFollowingGoesOn) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::string path = WriteLog("grows.log", "short\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 0));
  window.OpenLogFile(path);

  WriteLongLineLog(path, "short\r\n", 50u << 20, "\r\nend\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 2));
  ExpectCapacityError([&] { window.TimerTimer(); });
  EXPECT_EQ(MemLogText(), "short\r\n[ EOF ]\r\n");
  EXPECT_EQ(window.FFollowState, lsFollowing);

  WriteLog("grows.log", "short\r\nrotated\r\n");
  SetModificationTime(path, LocalTime(2024, 5, 1, 12, 0, 4));
  window.TimerTimer();
  EXPECT_EQ(LastLineText(), "rotated\r\n");
}

// Lines end at CR as well as LF, and the limit is a number of bytes.
TEST_F(HugeInputTest, LineAtTheLimitShowsAndOneByteMoreIsRefused) {
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::size_t limit = toolkit::kMaxViewLineBytes;
  const std::string path = WriteLongLineLog(Dir().File("limit.log"), "a\rb\n", limit, "\rlast");
  window.OpenLogFile(path);
  EXPECT_EQ(StatusText(0), "Line:5");
  EXPECT_EQ(window.memLog->Line(2), std::string(4096, 'x'));
  EXPECT_EQ(LastLineText(), "last\r\n");

  WriteLongLineLog(path, "a\rb\n", limit + 1, "\rlast");
  ExpectCapacityError([&] { window.bbtnRefreshClick(); });
  EXPECT_EQ(StatusText(0), "Line:5");

  // Text set on the view directly follows the same rule.
  ExpectCapacityError([&] { window.memNewLn->SetText(std::string(limit + 1, 'y')); });
  EXPECT_EQ(LastLineText(), "last\r\n");
}

}  // namespace
