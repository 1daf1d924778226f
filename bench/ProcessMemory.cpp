/*
 * Reads and resets this process's own memory figures through /proc/self.
 */
#include "bench/ProcessMemory.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t keyLength = std::strlen(key);
  while (std::getline(status, line)) {
    // The colon must follow the key at once, so "VmR" does not match "VmRSS:".
    if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
      return std::strtol(line.c_str() + keyLength + 1, nullptr, 10);
    }
  }
  return -1;
}

bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Hands the buffered write to the kernel now, so that a refusal shows in the state returned.
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace bench
