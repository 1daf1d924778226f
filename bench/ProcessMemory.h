#pragma once

namespace bench {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1. getrusage's ru_maxrss would
// carry the parent's peak over fork and exec.
long StatusKilobytes(const char* key);

// Sets the high-water mark back to the resident size now (clear_refs), so that work done before
// does not count; false when the kernel refuses.
bool ResetPeakMemory();

}  // namespace bench
