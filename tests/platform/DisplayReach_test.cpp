/*
 * Checks whether an X display name or a Wayland socket path leads to something that accepts
 * connections. Each test puts up its own listening socket, probes it, and where failure matters
 * probes again before the socket exists or after it is closed, comparing the outcome and the errno
 * reported. No test calls accept: the kernel completes a connection as soon as the socket listens,
 * so a bound Listener is enough. Closing the Listener is what turns a display from reached to
 * unreachable.
 */
#include "platform/DisplayReach.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "platform/FileDescriptor.h"
#include "tests/support/TempDir.h"

namespace {

using Outcome = platform::DisplayReach::Outcome;
using testing_support::TempDir;

// A listening socket: a display server as far as accepting a connection goes.
class Listener {
 public:
  // At a socket file, or at a name in the abstract namespace.
  static std::optional<Listener> AtUnixName(const std::string& name, bool abstract) {
    Listener listener(AF_UNIX);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the zeroed address already holds, so the
    // name is copied from the second byte on.
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // The length must be exact for an abstract name, as trailing zero bytes would count as part of
    // it. For "/tmp/.X11-unix/X417" it is 2 + 1 + 19 = 22.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    if (!listener.Listen(reinterpret_cast<sockaddr*>(&address), length)) return std::nullopt;
    return listener;
  }
  static std::optional<Listener> AtLoopbackPort(int port) {
    Listener listener(AF_INET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!listener.Listen(reinterpret_cast<sockaddr*>(&address), sizeof address))
      return std::nullopt;
    return listener;
  }

 private:
  explicit Listener(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  bool Listen(sockaddr* address, socklen_t length) {
    // A queue of 4 holds the three connections a test makes to one listener without accepting
    // them.
    return ::bind(fd_.Get(), address, length) == 0 && ::listen(fd_.Get(), 4) == 0;
  }
  platform::FileDescriptor fd_;
};

// An X display number whose abstract socket this test holds, with no socket file beside it.
std::optional<Listener> LocalDisplay(int& number) {
  for (number = 417; number < 500; ++number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // A number with a socket file is passed over, because the test later expects ENOENT from that
    // very path.
    if (::access(path.c_str(), F_OK) == 0) continue;
    // Binding fails when another process holds the abstract name, and the next number is tried.
    if (auto listener = Listener::AtUnixName(path, true)) return listener;
  }
  return std::nullopt;
}

TEST(ReachXDisplay, NamesWithoutADisplayNumberAreInvalid) {
  // These lack a colon, lack digits after it, mix in other characters or a sign, or give six
  // digits.
  for (const char* name :
       {"", "nonsense", "host:", ":", ":x", ":1x", ":.0", ":123456", "host:-1"}) {
    EXPECT_EQ(platform::ReachXDisplay(name).outcome, Outcome::kInvalidName) << name;
  }
}

TEST(ReachXDisplay, DecnetNamesAreNotTried) {
  // The name counts as reached although nothing here listens for it.
  EXPECT_EQ(platform::ReachXDisplay("node::0").outcome, Outcome::kReached);
}

TEST(ReachXDisplay, TcpDisplayNeedsAServerAtPort6000PlusTheNumber) {
  int display = 40;
  std::optional<Listener> server;
  // The step runs once more after the bind succeeds: with port 6040 free, display ends at 41 and
  // is taken back to 40 below.
  for (; display < 100 && !server; ++display) server = Listener::AtLoopbackPort(6000 + display);
  ASSERT_TRUE(server.has_value());
  --display;
  const std::string number = std::to_string(display);
  // localhost may resolve to ::1 first, where nothing listens: every address is tried.
  for (const std::string& name :
       {"127.0.0.1:" + number, "127.0.0.1:" + number + ".0", "tcp/localhost:" + number}) {
    EXPECT_EQ(platform::ReachXDisplay(name).outcome, Outcome::kReached) << name;
  }
  // Closing the listener frees the port, so the same name is now refused.
  server.reset();
  const platform::DisplayReach gone = platform::ReachXDisplay("127.0.0.1:" + number);
  EXPECT_EQ(gone.outcome, Outcome::kUnreachable);
  EXPECT_EQ(gone.error, ECONNREFUSED);
}

TEST(ReachXDisplay, LocalDisplayIsReachedOnItsAbstractSocket) {
  int display = 0;
  std::optional<Listener> server = LocalDisplay(display);
  ASSERT_TRUE(server.has_value());
  const std::string number = std::to_string(display);
  for (const std::string& name : {":" + number, "unix:" + number, "unix/:" + number + ".1"}) {
    EXPECT_EQ(platform::ReachXDisplay(name).outcome, Outcome::kReached) << name;
  }
  server.reset();
  // Then the socket file is tried, and it is not there.
  const platform::DisplayReach gone = platform::ReachXDisplay(":" + number);
  EXPECT_EQ(gone.outcome, Outcome::kUnreachable);
  // A closed abstract socket would give ECONNREFUSED, so ENOENT shows that the error kept is the
  // one from the socket file.
  EXPECT_EQ(gone.error, ENOENT);
}

TEST(ReachXDisplay, AHostBeginningWithASlashIsTheSocketsPath) {
  TempDir dir;
  const std::string socket = dir.File("x-socket");
  // Nothing is bound yet; the Listener below creates the socket file.
  EXPECT_EQ(platform::ReachXDisplay(socket + ":0").error, ENOENT);
  const std::optional<Listener> server = Listener::AtUnixName(socket, false);
  ASSERT_TRUE(server.has_value());
  EXPECT_EQ(platform::ReachXDisplay(socket + ":0").outcome, Outcome::kReached);
}

TEST(ReachWaylandSocket, NeedsACompositorListeningAtThePath) {
  TempDir dir;
  const std::string path = dir.File("wayland-test");
  const platform::DisplayReach missing = platform::ReachWaylandSocket(path);
  EXPECT_EQ(missing.outcome, Outcome::kUnreachable);
  EXPECT_EQ(missing.error, ENOENT);

  dir.Write("wayland-test", "not a socket");
  // The path exists now, but connecting to a regular file is refused, which tells this case from
  // the missing one.
  EXPECT_EQ(platform::ReachWaylandSocket(path).error, ECONNREFUSED);

  // bind fails on a path that exists, so the plain file has to go first.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  const std::optional<Listener> compositor = Listener::AtUnixName(path, false);
  ASSERT_TRUE(compositor.has_value());
  EXPECT_EQ(platform::ReachWaylandSocket(path).outcome, Outcome::kReached);
}

}  // namespace
