#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

namespace testing_support {

// A child process that holds a write lock on a file (taken with `command`: F_SETLK or
// F_OFD_SETLK) until the test lets it go, as another program writing the file would.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path, int command = F_SETLK);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Whether the child got the lock.
  bool Locked() const { return locked_; }
  // Ends the child, which releases the lock.
  void Release();

 private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
  bool locked_ = false;
};

}  // namespace testing_support
