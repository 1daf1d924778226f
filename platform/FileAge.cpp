#include "platform/FileAge.h"

#include <sys/stat.h>

#include <ctime>

namespace platform {

std::int32_t FileAge(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;

  std::tm local{};
  const std::time_t modified = info.st_mtim.tv_sec;
  if (localtime_r(&modified, &local) == nullptr) return -1;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return -1;

  const auto date =
      static_cast<std::uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // tm_sec can be 60 on a leap second; the two-second field holds at most 29.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  const auto time =
      static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2));
  // Years from 2044 on set the top bit: the packed value is then negative, as the format has it.
  return static_cast<std::int32_t>((date << 16) | time);
}

}  // namespace platform
