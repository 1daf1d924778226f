#pragma once

#include <fstream>
#include <string>

namespace testing_support {

// A figure of the process's memory, in KiB: VmHWM (the peak so far) or VmRSS; -1 when missing.
inline long StatusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == name + ":") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

}  // namespace testing_support
