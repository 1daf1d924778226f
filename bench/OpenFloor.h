#pragma once

#include <string>

namespace bench {

// The open floor: reading the log, the NUL cut, the line-break pass and the line index, into
// fresh mapped memory as a first open has it. Seconds.
double TimeOpenFloor(const std::string& path);

}  // namespace bench
