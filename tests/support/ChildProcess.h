#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The account a test runs "an ordinary user" as: nobody when the test runs as root (root may
// write everywhere), otherwise the test's own user.
struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
};
OrdinaryUser OrdinaryUserIds();

// Runs `work` in a forked child as the ordinary user and returns what it returned. A check that
// fails in the child, an exception out of `work` or a child that dies fails the calling test
// with the child's message; the answer is then what the child returned, if anything.
std::string InOrdinaryUserChild(const std::function<std::string()>& work);

// A program started as a child process with a clean environment; its standard output and
// error go to files. Stopped (SIGTERM) when the object goes, if still running.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> arguments;    // the program first
    std::vector<std::string> environment;  // NAME=value, the whole environment
    std::string directory;                 // working directory; "" keeps the test's
    std::string outputFolder;              // where stdout.txt and stderr.txt go
    bool asOrdinaryUser = false;
  };

  explicit ChildProcess(Options options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the end; the exit code, or -1 when it did not end within the wait bound or died
  // of a signal.
  int Wait();
  void Stop();

  std::string Output() const;
  std::string Errors() const;

 private:
  Options options_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
