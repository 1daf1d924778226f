#pragma once

#include <ctime>
#include <string>

namespace testing_support {

// Sets a file's access and modification time (utimensat, following links).
void SetModificationTime(const std::string& path, std::time_t when);

// A local date and time as a time_t (mktime), for stamps at exact MS-DOS steps.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace testing_support
