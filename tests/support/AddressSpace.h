#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace testing_support {

// Leaves the process `extra` bytes of address space beyond what it uses now: for a child that
// must find memory running out.
inline void LimitAddressSpace(rlim_t extra) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  const auto room = static_cast<rlim_t>(pages * static_cast<std::uint64_t>(getpagesize())) + extra;
  const rlimit limit{room, room};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace testing_support
