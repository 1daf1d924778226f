#include "settings/IniFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/CodePage.h"
#include "settings/IniText.h"
#include "toolkit/core/IntegerText.h"

namespace {

constexpr std::size_t kMaxValueLength = 2047;
constexpr int kMaxLinkDepth = 40;

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const noexcept { return fd_; }
  // Closes now, reporting whether the last buffered data reached the file.
  bool Close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The whole file, or nothing with errno set when it cannot be read. Only a regular file is
// read: a folder, a pipe (which would block the open until a writer came) or a device (which
// may never end) under the name counts as no file.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
    std::string next(target, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return std::nullopt;
}

mode_t CreationMode() noexcept {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

struct Ownership {
  uid_t uid;
  gid_t gid;
};

// A temporary file beside the target, written and flushed, then renamed over it: readers see
// either the old file or the new one, never a part.
bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode,
                 std::optional<Ownership> owner) {
  const std::string folder = FolderOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  if (base.size() > 200) base.resize(200);
  std::string temporary = folder + "/." + base + "-XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return false;

  bool written = WriteAll(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0;
  if (written && owner && (owner->uid != ::geteuid() || owner->gid != ::getegid())) {
    // Best effort: only a privileged writer can hand the file back to its owner.
    [[maybe_unused]] const bool kept = ::fchown(file.Get(), owner->uid, owner->gid) == 0;
  }
  written = written && ::fsync(file.Get()) == 0;
  written = file.Close() && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }

  // Makes the rename itself durable; the new content is in place whether or not this works.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return true;
}

// At most 2047 bytes, without cutting a character in half.
std::string_view LimitValue(std::string_view value) {
  return value.substr(0, platform::CharacterCut(value, kMaxValueLength));
}

std::string_view DropQuotes(std::string_view text) noexcept {
  if (text.size() > 1 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const std::optional<std::string> text = ReadWholeFile(fileName_);
  if (!text) return std::string(defaultValue);
  const std::optional<std::string_view> value = settings::FindIniValue(*text, section, key);
  if (!value) return std::string(defaultValue);
  return std::string(LimitValue(*value));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
  const std::string text = ReadString(section, key, "");
  return toolkit::ParseIntegerText(DropQuotes(text)).value_or(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const auto fail = [this] {
    std::string message = platform::Utf8ToAnsi("%s に書き込めません");
    message.replace(message.find("%s"), 2, fileName_);
    return EIniFileException(std::move(message));
  };
  if (!settings::IsWritableIniEntry(section, key, value)) throw fail();

  const std::optional<std::string> target = ResolveLinks(fileName_);
  if (!target) throw fail();

  std::string text;
  mode_t mode = 0;
  std::optional<Ownership> owner;
  struct stat info {};
  if (::stat(target->c_str(), &info) == 0) {
    // A file that may not be written stays as it is, although its folder would allow the
    // replacement.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
      throw fail();
    std::optional<std::string> current = ReadWholeFile(*target);
    if (!current) throw fail();
    text = std::move(*current);
    mode = info.st_mode & 07777;
    owner = Ownership{info.st_uid, info.st_gid};
  } else if (errno == ENOENT) {
    mode = CreationMode();
  } else {
    throw fail();
  }

  if (!ReplaceFile(*target, settings::SetIniValue(text, section, key, value), mode, owner))
    throw fail();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}
