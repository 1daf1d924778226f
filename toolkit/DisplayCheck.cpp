/*
 * Finds out before start-up whether a window system answers, using environment variables and a
 * trial connection. MissingDisplayReason turns the platform setting into an ordered list of
 * candidates and sends each X or Wayland one to CheckX or CheckWayland. Throughout, an empty
 * string means success and any other text is the reason to show; DisplayAvailable rests on the
 * same rule. No result is kept, so each call reads the environment and tries again.
 */
#include "toolkit/DisplayCheck.h"

#include "toolkit/Application.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/DisplayReach.h"

namespace toolkit {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Empty parts are dropped, so "wayland;;xcb" gives two names. When no separator is left, min turns
// npos into the text's length; start then passes the end and the loop stops.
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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string CheckX() {
  const std::string display = Env("DISPLAY");
  if (display.empty()) return "no X display: DISPLAY is not set";
  const platform::DisplayReach reach = platform::ReachXDisplay(display);
  switch (reach.outcome) {
    case platform::DisplayReach::Outcome::kReached:
      return {};
    case platform::DisplayReach::Outcome::kInvalidName:
      return "the X display name " + Quoted(display) + " is not valid";
    case platform::DisplayReach::Outcome::kUnreachable:
      break;
  }
  return "cannot connect to the X display " + Quoted(display) + ": " + std::strerror(reach.error);
}

std::string CheckWayland() {
  // The Wayland client library takes WAYLAND_SOCKET as a connection already opened for it, so
  // there is no socket path to try.
  if (!Env("WAYLAND_SOCKET").empty()) return {};
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  // An absolute name is the socket's path as it stands; any other name lies in the runtime folder,
  // which is needed only then.
  if (!name.starts_with('/')) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return "no Wayland display: XDG_RUNTIME_DIR is not set";
    path = runtime + "/" + name;
  }
  const platform::DisplayReach reach = platform::ReachWaylandSocket(path);
  if (reach.outcome == platform::DisplayReach::Outcome::kReached) return {};
  return "cannot connect to the Wayland display " + Quoted(name) + ": " +
         std::strerror(reach.error);
}

}  // namespace

std::string MissingDisplayReason() {
  std::string platforms = Env("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    platforms = Env("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
  }
  std::string firstReason;
  for (const std::string& candidate : Split(platforms, ';')) {
    // A candidate may carry options after a colon: "xcb:name=value" is checked as "xcb". Without a
    // colon the whole text is the name.
    const std::string name = candidate.substr(0, candidate.find(':'));
    std::string reason;
    if (name == "xcb") {
      reason = CheckX();
    } else if (name.starts_with("wayland")) {
      reason = CheckWayland();
    }
    // A name matching neither branch leaves the reason empty too, and so passes without a check.
    if (reason.empty()) return {};
    // The first candidate is the preferred one, so its failure is the one reported when all fail.
    if (firstReason.empty()) firstReason = reason;
  }
  return firstReason;
}

bool DisplayAvailable() { return MissingDisplayReason().empty(); }

}  // namespace toolkit
