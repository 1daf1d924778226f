#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

unsigned UsableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
  }
  // A mask wider than cpu_set_t (over 1024 processors) cannot be read this way.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
