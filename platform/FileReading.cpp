#include "platform/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace platform {
namespace {

// The reason given when another process holds a write lock on the file.
constexpr const char* kLockedByOtherProcess = "別のプロセスがファイルをロックしています";

std::string SystemReason(int error) {
  char buffer[256];
  // GNU strerror_r: returns the text, possibly not in the buffer; in the locale's language.
  return strerror_r(error, buffer, sizeof buffer);
}

[[noreturn]] void ThrowOpenError(const std::string& path, const std::string& reason) {
  throw EFOpenError(Utf8ToAnsi("ファイル \"") + path + "\". " + reason +
                    Utf8ToAnsi(" は開けません"));
}

bool IsLockConflict(int error) { return error == EAGAIN || error == EACCES; }

}  // namespace

SharedReadFile::SharedReadFile(const std::string& path) : path_(path) {
  // O_NONBLOCK keeps a FIFO from blocking the open until a writer comes; it changes nothing
  // for regular files.
  // The descriptor, and with it the lock, goes with the object, also when this throws.
  fd_ = FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd_.IsOpen()) ThrowOpenError(path, SystemReason(errno));

  struct stat info {};
  if (fstat(fd_.Get(), &info) != 0) ThrowOpenError(path, SystemReason(errno));
  if (S_ISDIR(info.st_mode)) ThrowOpenError(path, SystemReason(EISDIR));
  size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;

  // Whole file, shared: other readers may lock alongside, writers may not.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd_.Get(), F_OFD_SETLK, &lock) == 0) {
    locked_ = true;
  } else if (IsLockConflict(errno)) {
    ThrowOpenError(path, Utf8ToAnsi(kLockedByOtherProcess));
  }
  // Any other failure means the file system offers no such lock: read without it.
}

// Closing the last descriptor of the open file releases its lock.
SharedReadFile::~SharedReadFile() = default;

std::string SharedReadFile::ReadAll() {
  std::string content;
  ReadAll(content);
  return content;
}

void SharedReadFile::ReadAll(std::string& into) {
  if (size_ > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
  // Resizing from the size the buffer had before fills only what it grows by.
  into.resize(static_cast<std::size_t>(size_));
  // A string's bytes lie off the boundary the copy wants: the first read ends on it, so that
  // the rest goes in at full speed.
  const auto misaligned = reinterpret_cast<std::uintptr_t>(into.data()) % kReadAlignment;
  const std::size_t head = misaligned == 0 ? 0 : kReadAlignment - misaligned;
  std::size_t done = 0;
  while (done < into.size()) {
    const std::size_t want = done < head ? head - done : into.size() - done;
    const ssize_t got = pread(fd_.Get(), into.data() + done, std::min(want, into.size() - done),
                              static_cast<off_t>(done));
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;  // the file shrank while it was read
    } else if (errno != EINTR) {
      ThrowOpenError(path_, SystemReason(errno));
    }
  }
  into.resize(done);
}

std::size_t SharedReadFile::ReadAt(char* into, std::size_t count, std::uint64_t offset) const {
  if (offset >= size_) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  for (;;) {
    const ssize_t got = pread(fd_.Get(), into, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowOpenError(path_, SystemReason(errno));
  }
}

std::string ReadFileShared(const std::string& path) {
  SharedReadFile file(path);
  return file.ReadAll();
}

void ReadFileShared(const std::string& path, std::string& into) {
  SharedReadFile file(path);
  file.ReadAll(into);
}

}  // namespace platform
