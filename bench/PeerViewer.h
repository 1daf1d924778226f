#pragma once

#include <sys/types.h>
#include <string>

namespace bench {

// An X server of its own on a free display, with an access cookie, for the peer viewer.
class VirtualDisplay {
 public:
  // Starts Xvfb in `folder`; Ready() tells whether it came up.
  explicit VirtualDisplay(const std::string& folder);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ready() const { return pid_ > 0; }
  const std::string& Name() const { return name_; }
  const std::string& AuthorityFile() const { return authority_; }
  const std::string& Problem() const { return problem_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string authority_;
  std::string problem_;
};

struct PeerRun {
  bool ok = false;
  std::string problem;
  double wallSeconds = 0;  // from launch to the last time it used the CPU or read
  double cpuSeconds = 0;   // all its threads, up to then
};

// The peer viewer's program, or "" when it is not installed.
std::string FindPeerViewer();

// Reads the file into the page cache, starts the peer viewer on it and watches its CPU time and
// the bytes it reads in /proc until neither has grown for `quietSeconds`; then kills it.
PeerRun LaunchToIdle(const std::string& program, const VirtualDisplay& display,
                     const std::string& file, const std::string& configFolder,
                     double quietSeconds = 0.3);

}  // namespace bench
