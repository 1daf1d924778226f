#pragma once

#include <string>

namespace platform {

// Full path of the running executable: the path it was started from, taken while the program
// starts. Replacing, removing or moving the file later (an upgrade) does not change it.
std::string ExecutablePath();

// The process's current working directory, asked for afresh at every call. A working directory
// that has been removed is named by the path it had.
std::string CurrentDirectory();

// Tests point "the running executable" at a file of their own (its folder then holds the
// files named after the executable); an empty path restores the real one. The program never
// calls it.
void OverrideExecutablePathForTesting(std::string path);

// The folder separator of this platform's paths.
inline constexpr char kPathDelimiter = '/';

}  // namespace platform
