#include "platform/FolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool CanWriteFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // access() also answers EROFS for a read-only mount, which the mode bits would not show.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool CreateFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = ParentFolder(folder);
  if (parent != folder && !parent.empty() && !CreateFolders(parent)) return false;
  // Another process may have made it in the meantime.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BareFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
