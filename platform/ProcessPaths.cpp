#include "platform/ProcessPaths.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::string& ExecutablePathOverride() {
  static std::string path;
  return path;
}

}  // namespace

std::string ExecutablePath() {
  if (!ExecutablePathOverride().empty()) return ExecutablePathOverride();
  // readlink does not say whether it cut the path short: a result that fills the buffer
  // may be cut, so the buffer grows until the path fits with room to spare.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw std::system_error(errno, std::generic_category(), "readlink /proc/self/exe");
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) throw std::system_error(errno, std::generic_category(), "getcwd");
    buffer.resize(buffer.size() * 2);
  }
}

void OverrideExecutablePathForTesting(std::string path) {
  ExecutablePathOverride() = std::move(path);
}

}  // namespace platform
