#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileDescriptor.h"

namespace platform {

// Reads the whole file, from its start to its size at opening, in one piece. While it reads,
// the file holds a shared read lock, so a writer holding a write lock makes the open fail and a
// writer asking for one meanwhile is refused. Throws EFOpenError with the message
// "ファイル "<path>". <reason> は開けません" when the file cannot be opened (missing, a
// directory, no access, sharing conflict), and std::bad_alloc when it does not fit in memory.
std::string ReadFileShared(const std::string& path);

// ReadFileShared into the caller's buffer: `into` ends holding the file's bytes, and keeps its
// capacity, so a buffer handed in again and again is allocated (and faulted in) only once.
void ReadFileShared(const std::string& path, std::string& into);

// Where the system's copy from the page cache is fastest: into memory at a multiple of this.
// On some processors a read into memory off that boundary runs at a fifth of the speed.
inline constexpr std::size_t kReadAlignment = 64;

// The open file behind ReadFileShared: opened read-only with the shared read lock, both held
// until the object goes. Where the file system has no such locks the file is open unlocked.
class SharedReadFile {
 public:
  // Throws EFOpenError as ReadFileShared does.
  explicit SharedReadFile(const std::string& path);
  ~SharedReadFile();
  SharedReadFile(const SharedReadFile&) = delete;
  SharedReadFile& operator=(const SharedReadFile&) = delete;

  bool Locked() const noexcept { return locked_; }
  std::uint64_t SizeAtOpening() const noexcept { return size_; }

  // The bytes from the start up to the size at opening, fewer when the file shrank meanwhile.
  std::string ReadAll();
  // The same bytes into `into`, which keeps its capacity: a buffer used again costs no new
  // allocation.
  void ReadAll(std::string& into);

  // Up to `count` bytes from `offset` on, never past the size at opening; 0 at the end. A big
  // read is copied fastest to an `into` at a multiple of kReadAlignment. Several threads may
  // read at once.
  std::size_t ReadAt(char* into, std::size_t count, std::uint64_t offset) const;

 private:
  std::string path_;
  FileDescriptor fd_;
  bool locked_ = false;
  std::uint64_t size_ = 0;
};

}  // namespace platform
