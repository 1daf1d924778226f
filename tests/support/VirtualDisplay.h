#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// An X server of its own (Xvfb) on a free display, for the cases that need what only a real
// display offers, such as the primary selection. Stopped when the object goes.
class VirtualDisplay {
 public:
  // Throws std::runtime_error when the server does not come up.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // The DISPLAY value, such as ":3".
  const std::string& Name() const noexcept { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Runs the current test again in a child of this test program on a virtual display with the
// xcb platform, and gives the child's exit code and output. A test that needs a display calls
// this when the platform it runs on has not got what it needs, and asserts on the result.
struct ChildTestRun {
  int exitCode = -1;
  std::string output;
};
ChildTestRun RunThisTestOnVirtualDisplay();

}  // namespace testing_support
