#pragma once

namespace platform {

// Owns an open file descriptor and closes it on every way out. Move-only; -1 means none.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const noexcept { return fd_; }
  bool IsOpen() const noexcept { return fd_ >= 0; }

  // Hands the descriptor to the caller, who closes it from now on.
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes now, reporting whether it closed cleanly: after a write, whether the last buffered
  // data reached the file. Closing nothing fails.
  bool Close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace platform
