/*
 * Replaces a file's content so that its name leads to either the old or the complete new bytes.
 * ReplaceFileAtomically follows links to the real target and settles mode and owner from the
 * existing file, or from the umask for a new one. ReplaceFile then writes a temporary file beside
 * the target, flushes it and renames it over the target.
 */
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/FileDescriptor.h"
#include "platform/FolderAccess.h"

namespace platform {
namespace {

// Ends the walk when links form a loop; ResolveLinks then gives nullopt.
constexpr int kMaxLinkDepth = 40;

bool WriteAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Follows symbolic links to the file that is really written; a dangling link gives the path
// where its target would be created.
std::optional<std::string> ResolveLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // A completely filled buffer may hold a cut-off target, so it counts as failure.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
    std::string next(target, static_cast<std::size_t>(length));
    // A relative target counts from the link's own folder, not from the working directory.
    path = next.front() == '/' ? next : ParentFolder(path) + "/" + next;
  }
  return std::nullopt;
}

// The mask can be read by umask just by setting it, so it is put back at once; a mask of 022 gives
// 0644.
mode_t CreationMode() noexcept {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

struct Ownership {
  uid_t uid;
  gid_t gid;
};

bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode,
                 std::optional<Ownership> owner) {
  const std::string folder = ParentFolder(target);
  std::string base = BareFileName(target);
  if (base.size() > 200) base.resize(200);
  // In the target's own folder, because rename cannot cross file systems.
  std::string temporary = folder + "/." + base + "-XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.IsOpen()) return false;

  // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly.
  bool written = WriteAll(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0;
  if (written && owner && (owner->uid != ::geteuid() || owner->gid != ::getegid())) {
    // Best effort: only a privileged writer can hand the file back to its owner.
    [[maybe_unused]] const bool kept = ::fchown(file.Get(), owner->uid, owner->gid) == 0;
  }
  // Flushed before the rename, so that after a crash the name does not lead to unwritten data.
  written = written && ::fsync(file.Get()) == 0;
  // Close stands first so that it runs even when writing failed.
  written = file.Close() && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }

  // Makes the rename itself durable; the new content is in place whether or not this works.
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.IsOpen()) ::fsync(directory.Get());
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::optional<std::string> target = ResolveLinks(path);
  if (!target) return false;

  mode_t mode = 0;
  std::optional<Ownership> owner;
  struct stat info {};
  if (::stat(target->c_str(), &info) == 0) {
    // A rename needs write access to the folder alone, so a read-only target has to be refused
    // here.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
      return false;
    mode = info.st_mode & 07777;
    owner = Ownership{info.st_uid, info.st_gid};
  } else if (errno == ENOENT) {
    mode = CreationMode();
  } else {
    return false;
  }
  return ReplaceFile(*target, bytes, mode, owner);
}

}  // namespace platform
