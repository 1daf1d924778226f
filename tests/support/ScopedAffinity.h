#pragma once

#include <sched.h>

namespace testing_support {

// Narrows the calling thread to the first `count` processors of its affinity mask (all of them
// when it has fewer), and gives the mask back on leaving the scope.
class ScopedAffinity {
 public:
  explicit ScopedAffinity(int count) {
    CPU_ZERO(&original_);
    sched_getaffinity(0, sizeof original_, &original_);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &original_)) {
        CPU_SET(cpu, &narrowed);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof narrowed, &narrowed);
  }
  ~ScopedAffinity() { sched_setaffinity(0, sizeof original_, &original_); }
  ScopedAffinity(const ScopedAffinity&) = delete;
  ScopedAffinity& operator=(const ScopedAffinity&) = delete;

  // The processors the thread had before.
  int Original() const { return CPU_COUNT(&original_); }

 private:
  cpu_set_t original_;
};

}  // namespace testing_support
