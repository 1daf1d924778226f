#pragma once

#include <string>

namespace platform {

// Full path of the running executable.
std::string ExecutablePath();

// The process's current working directory, asked for afresh at every call.
std::string CurrentDirectory();

// The folder separator of this platform's paths.
inline constexpr char kPathDelimiter = '/';

}  // namespace platform
