/*
 * Closes the owned descriptor on destruction, on move assignment and on request.
 */
#include "platform/FileDescriptor.h"

#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

bool FileDescriptor::Close() noexcept {
  // Released first, so the destructor does not close the number again.
  const int fd = Release();
  return fd >= 0 && ::close(fd) == 0;
}

}  // namespace platform
