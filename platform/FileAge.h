#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file's last-write time in local time, packed as an MS-DOS date and time (date in the
// high 16 bits). -1 when the name does not exist, names a directory, or its time lies outside
// 1980-2107. The file is not opened.
std::int32_t FileAge(const std::string& name);

}  // namespace platform
