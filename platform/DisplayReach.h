#pragma once

#include <string>

namespace platform {

// What trying to connect to a display server found.
struct DisplayReach {
  enum class Outcome {
    kReached,      // the server accepted a connection, or it is reached in a way not tried here
    kInvalidName,  // the name does not have the form of a display name
    kUnreachable,  // the connection failed; `error` says why
  };
  Outcome outcome = Outcome::kReached;
  int error = 0;  // the errno value when unreachable
};

// Connects to the X server a display name ([protocol/][host]:number[.screen]) names, and goes.
// A host that begins with "/" is the path of its socket; a local display is tried on the
// abstract socket, then on the socket file in /tmp/.X11-unix; another host over TCP at port
// 6000 + number, at each of its addresses. A DECnet name ("node::number") is not tried.
// Each connection attempt waits at most a few seconds.
DisplayReach ReachXDisplay(const std::string& display);

// Connects to a Wayland compositor's socket at `path`, and goes.
DisplayReach ReachWaylandSocket(const std::string& path);

}  // namespace platform
