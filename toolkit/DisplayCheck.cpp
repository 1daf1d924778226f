#include "toolkit/DisplayCheck.h"

#include "toolkit/Application.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace toolkit {
namespace {

constexpr int kConnectTimeoutMs = 3000;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Waits for a non-blocking connect; 0 when connected, otherwise the errno value.
int FinishConnect(int fd, int result) {
  if (result == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd waiting{fd, POLLOUT, 0};
  const int ready = poll(&waiting, 1, kConnectTimeoutMs);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

int ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  const int error =
      FinishConnect(fd, connect(fd, reinterpret_cast<const sockaddr*>(&address), length));
  close(fd);
  return error;
}

int ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return EHOSTUNREACH;
  }
  int error = EHOSTUNREACH;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = FinishConnect(fd, connect(fd, entry->ai_addr, entry->ai_addrlen));
    close(fd);
    if (error == 0) break;
  }
  freeaddrinfo(found);
  return error;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// DISPLAY has the form [protocol/][host]:number[.screen]; a leading "/" names a socket path.
std::string CheckX() {
  const std::string display = Env("DISPLAY");
  if (display.empty()) return "no X display: DISPLAY is not set";
  const std::size_t colon = display.rfind(':');
  std::string host = display.substr(0, colon == std::string::npos ? 0 : colon);
  const std::string number =
      colon == std::string::npos ? std::string() : Split(display.substr(colon + 1), '.').at(0);
  if (colon == std::string::npos || number.empty() ||
      number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5) {
    return "the X display name " + Quoted(display) + " is not valid";
  }
  if (host.ends_with(':')) return {};  // DECnet: leave it to Qt.

  int error = 0;
  if (host.starts_with('/')) {
    error = ConnectUnix(host, false);
  } else {
    std::string protocol;
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
      protocol = host.substr(0, slash);
      host = host.substr(slash + 1);
    }
    if (protocol == "unix" || host.empty() || host == "unix") {
      const std::string path = "/tmp/.X11-unix/X" + number;
      error = ConnectUnix(path, true);
      if (error != 0) error = ConnectUnix(path, false);
    } else {
      error = ConnectTcp(host, 6000 + std::stoi(number));
    }
  }
  if (error == 0) return {};
  return "cannot connect to the X display " + Quoted(display) + ": " + std::strerror(error);
}

std::string CheckWayland() {
  if (!Env("WAYLAND_SOCKET").empty()) return {};
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  if (!name.starts_with('/')) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return "no Wayland display: XDG_RUNTIME_DIR is not set";
    path = runtime + "/" + name;
  }
  const int error = ConnectUnix(path, false);
  if (error == 0) return {};
  return "cannot connect to the Wayland display " + Quoted(name) + ": " + std::strerror(error);
}

}  // namespace

std::string MissingDisplayReason() {
  std::string platforms = Env("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    platforms = Env("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
  }
  std::string firstReason;
  for (const std::string& candidate : Split(platforms, ';')) {
    const std::string name = candidate.substr(0, candidate.find(':'));
    std::string reason;
    if (name == "xcb") {
      reason = CheckX();
    } else if (name.starts_with("wayland")) {
      reason = CheckWayland();
    }
    if (reason.empty()) return {};
    if (firstReason.empty()) firstReason = reason;
  }
  return firstReason;
}

bool DisplayAvailable() { return MissingDisplayReason().empty(); }

}  // namespace toolkit
