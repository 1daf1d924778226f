/*
 * Loads a whole file through one descriptor, so the type check and the bytes concern the same file
 * even when its name is given to another in between.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileDescriptor.h"

namespace platform {

RegularFileContent ReadRegularFile(const std::string& path) {
  using Status = RegularFileContent::Status;
  // O_NONBLOCK keeps the open of a pipe from waiting for a writer.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) return {errno == ENOENT ? Status::kMissing : Status::kUnreadable, {}};
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return {Status::kUnreadable, {}};
  if (!S_ISREG(info.st_mode)) return {Status::kMissing, {}};

  RegularFileContent content{Status::kRead, {}};
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      // A new result is returned instead of `content`, so bytes that arrived before the error are
      // dropped and cannot pass for a whole file.
      return {Status::kUnreadable, {}};
    }
    content.bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace platform
