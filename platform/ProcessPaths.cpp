#include "platform/ProcessPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

// What Linux appends to the target of a /proc link whose file or folder has been removed.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string& ExecutablePathOverride() {
  static std::string path;
  return path;
}

// The target of a symbolic link. readlink does not say whether it cut the path short: a result
// that fills the buffer may be cut, so the buffer grows until the path fits with room to spare.
std::string ReadLink(const char* link) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink(link, buffer.data(), buffer.size());
    if (length < 0) {
      throw std::system_error(errno, std::generic_category(), "readlink " + std::string(link));
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path a /proc link names for a file or folder that may have been removed since: the
// kernel then appends " (deleted)" to the path it had. A path that really ends so, naming the
// linked file itself, is kept as it is.
std::string WithoutDeletedSuffix(const char* link, std::string path) {
  if (!std::string_view(path).ends_with(kDeletedSuffix)) return path;
  struct stat linked {};
  struct stat named {};
  if (stat(link, &linked) == 0 && stat(path.c_str(), &named) == 0 && SameFile(linked, named)) {
    return path;
  }
  path.resize(path.size() - kDeletedSuffix.size());
  return path;
}

// The path the program was started from, taken once while the program starts: an upgrade
// that later replaces, removes or moves the file does not change it.
const std::string& StartPath() {
  static const std::string path = [] {
    try {
      return WithoutDeletedSuffix("/proc/self/exe", ReadLink("/proc/self/exe"));
    } catch (const std::exception&) {
      return std::string();  // asked again, and the error raised, where it is used
    }
  }();
  return path;
}

// Taken during the start-up of the program, before any file could have been replaced.
[[maybe_unused]] const bool startPathTaken = !StartPath().empty();

}  // namespace

std::string ExecutablePath() {
  if (!ExecutablePathOverride().empty()) return ExecutablePathOverride();
  if (!StartPath().empty()) return StartPath();
  return WithoutDeletedSuffix("/proc/self/exe", ReadLink("/proc/self/exe"));
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno == ENOENT) break;
    if (errno != ERANGE) throw std::system_error(errno, std::generic_category(), "getcwd");
    buffer.resize(buffer.size() * 2);
  }
  // The working directory has been removed. It is still named by the path it had, so that a
  // file in it reads as missing and a write to it fails with that path.
  return WithoutDeletedSuffix("/proc/self/cwd", ReadLink("/proc/self/cwd"));
}

void OverrideExecutablePathForTesting(std::string path) {
  ExecutablePathOverride() = std::move(path);
}

}  // namespace platform
