/*
 * Tests whether a display server answers by opening a stream connection and dropping it at once,
 * without sending anything. A display name is split into host and number, which choose between a
 * Unix socket and TCP. Both connect functions start a non-blocking connect, let FinishConnect wait
 * for its outcome and return 0 or an errno value, which FromError turns into the caller's result.
 */
#include "platform/DisplayReach.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/FileDescriptor.h"

namespace platform {
namespace {

// Counts for one attempt, so a host with three silent addresses can hold the caller for about nine
// seconds.
constexpr int kConnectTimeoutMs = 3000;

// Waits for a non-blocking connect; 0 when connected, otherwise the errno value.
int FinishConnect(int fd, int result) {
  if (result == 0) return 0;
  // Reads the errno that connect left, so nothing that may change it can run between the two.
  if (errno != EINPROGRESS) return errno;
  pollfd waiting{fd, POLLOUT, 0};
  const int ready = poll(&waiting, 1, kConnectTimeoutMs);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  // A ready socket just means the attempt has ended; SO_ERROR tells how, with 0 for a connection.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

int ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // An abstract name starts after a leading NUL, hence the offset of 1; a file path needs room for
  // its ending NUL.
  if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!connection.IsOpen()) return errno;
  // In an abstract name every counted byte is part of the name, so the length must stop at its
  // last character.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  return FinishConnect(
      connection.Get(),
      connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), length));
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
    const FileDescriptor connection(
        ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection.IsOpen()) {
      error = errno;
      continue;
    }
    error = FinishConnect(connection.Get(),
                          connect(connection.Get(), entry->ai_addr, entry->ai_addrlen));
    if (error == 0) break;
  }
  freeaddrinfo(found);
  return error;
}

DisplayReach FromError(int error) {
  if (error == 0) return {};
  return {DisplayReach::Outcome::kUnreachable, error};
}

}  // namespace

DisplayReach ReachXDisplay(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return {DisplayReach::Outcome::kInvalidName};
  std::string host = display.substr(0, colon);
  const std::string afterColon = display.substr(colon + 1);
  const std::string number = afterColon.substr(0, afterColon.find('.'));
  // At most five digits keep std::stoi and the added 6000 within int; "host:10.0" gives number
  // "10" and port 6010.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
      number.size() > 5) {
    return {DisplayReach::Outcome::kInvalidName};
  }
  if (host.ends_with(':')) return {};  // DECnet

  if (host.starts_with('/')) return FromError(ConnectUnix(host, false));
  std::string protocol;
  if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
    protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
  }
  if (protocol == "unix" || host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    // When both sockets fail, the error reported is the socket file's.
    const int error = ConnectUnix(path, true);
    return FromError(error == 0 ? 0 : ConnectUnix(path, false));
  }
  return FromError(ConnectTcp(host, 6000 + std::stoi(number)));
}

DisplayReach ReachWaylandSocket(const std::string& path) {
  return FromError(ConnectUnix(path, false));
}

}  // namespace platform
