/*
 * Drives MissingDisplayReason through environments with and without a reachable display and judges
 * it by its text: empty when the platform can start, a reason otherwise. The tests set the
 * platform and display variables through a ScopedEnvironment, so nothing leaks into the next test.
 * Where a server is needed, a Listener holds a real listening socket; it never calls accept, as
 * the kernel completes connections from the backlog.
 */
#include "toolkit/DisplayCheck.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace toolkit {
namespace {

using testing_support::ScopedEnvironment;

// A listening socket; a display server as far as accepting a connection goes.
class Listener {
 public:
  explicit Listener(const std::string& unixPath) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, unixPath.c_str(), sizeof address.sun_path - 1);
    ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd_, 4) == 0;
  }
  // Listens on 127.0.0.1 at the first free X port from display 40 on.
  static std::optional<int> TcpDisplay(std::optional<Listener>& holder) {
    for (int display = 40; display < 100; ++display) {
      // Replacing the held Listener closes the socket of the failed try, so each port gets a fresh
      // one.
      holder.emplace();
      sockaddr_in address{};
      address.sin_family = AF_INET;
      // X display n listens on TCP port 6000 + n, so display 40 is tried at 6040.
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(holder->fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(holder->fd_, 4) == 0) {
        holder->ok_ = true;
        return display;
      }
    }
    holder.reset();
    return std::nullopt;
  }
  Listener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {}
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

TEST(DisplayCheck, PlatformsWithoutADisplayAlwaysPass) {
  ScopedEnvironment environment;
  environment.Set("DISPLAY", std::nullopt);
  // The last entry carries plugin options after the colon and must pass like the bare name.
  for (const char* platform : {"offscreen", "minimal", "offscreen:fontengine=freetype"}) {
    environment.Set("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(MissingDisplayReason(), "") << platform;
  }
}

TEST(DisplayCheck, XNeedsAServerThatAcceptsTheConnection) {
  ScopedEnvironment environment;
  environment.Set("QT_QPA_PLATFORM", "xcb");
  environment.Set("DISPLAY", std::nullopt);
  EXPECT_NE(MissingDisplayReason().find("DISPLAY is not set"), std::string::npos);
  environment.Set("DISPLAY", "nonsense");
  EXPECT_NE(MissingDisplayReason().find("not valid"), std::string::npos);

  std::optional<Listener> server;
  const std::optional<int> display = Listener::TcpDisplay(server);
  ASSERT_TRUE(display.has_value());
  // The numeric host forces TCP, where the Listener is; ".0" is the screen and does not alter the
  // port.
  const std::string name = "127.0.0.1:" + std::to_string(*display) + ".0";
  environment.Set("DISPLAY", name);
  EXPECT_EQ(MissingDisplayReason(), "");
  // Closes the listening socket, so the same DISPLAY value is now refused.
  server.reset();
  const std::string reason = MissingDisplayReason();
  EXPECT_NE(reason.find("cannot connect to the X display \"" + name + "\""), std::string::npos)
      << reason;
}

TEST(DisplayCheck, WaylandNeedsTheCompositorsSocket) {
  testing_support::TempDir runtime;
  ScopedEnvironment environment;
  // With DISPLAY removed, the xcb fallback cannot pass, so the result hangs on the Wayland socket
  // alone.
  environment.Set("QT_QPA_PLATFORM", "wayland;xcb");
  environment.Set("DISPLAY", std::nullopt);
  // An inherited WAYLAND_SOCKET descriptor would take precedence over WAYLAND_DISPLAY.
  environment.Set("WAYLAND_SOCKET", std::nullopt);
  environment.Set("XDG_RUNTIME_DIR", runtime.Path());
  environment.Set("WAYLAND_DISPLAY", "wayland-test");
  EXPECT_NE(MissingDisplayReason().find("wayland-test"), std::string::npos);

  Listener compositor(runtime.File("wayland-test"));
  ASSERT_TRUE(compositor.ok());
  EXPECT_EQ(MissingDisplayReason(), "");
}

}  // namespace
}  // namespace toolkit
