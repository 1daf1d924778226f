/*
 * Keeps a file locked from a second process, since a process's own F_SETLK locks never conflict
 * with each other. The constructor forks a child and blocks until it reports L or F over one pipe;
 * the child then waits on the other until Release closes its end and reaps it.
 */
#include "tests/support/LockHolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

LockHolder::LockHolder(const std::string& path, int command) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    close(release[1]);
    const int fd = open(path.c_str(), O_RDWR);
    // Zeroed l_start and l_len cover the whole file, and F_OFD_SETLK needs l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char status = (fd >= 0 && fcntl(fd, command, &lock) == 0) ? 'L' : 'F';
    (void)!write(ready[1], &status, 1);
    char ignored;
    (void)!read(release[0], &ignored, 1);  // returns at EOF once the parent closes its end
    _exit(0);
  }
  // With the parent's copy closed, a child that dies early gives the read below EOF, not an
  // endless wait.
  close(ready[1]);
  close(release[0]);
  releaseFd_ = release[1];
  char status = 'F';
  if (read(ready[0], &status, 1) != 1) status = 'F';
  close(ready[0]);
  locked_ = status == 'L';
}

LockHolder::~LockHolder() { Release(); }

void LockHolder::Release() {
  if (pid_ <= 0) return;
  close(releaseFd_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace testing_support
