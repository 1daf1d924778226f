/*
 * Gives tests file times they choose: LocalTime turns a local date into a time_t, and
 * SetModificationTime stamps it on a file or throws.
 */
#include "tests/support/FileStamps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

namespace testing_support {

void SetModificationTime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("utimensat failed for " + path);
  }
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime find out whether summer time applies; 0 would shift summer stamps by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace testing_support
