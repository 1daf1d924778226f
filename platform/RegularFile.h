#pragma once

#include <string>

namespace platform {

// What reading a regular file whole found.
struct RegularFileContent {
  enum class Status {
    kRead,
    // Nothing under the name, or something that is not a regular file: a folder, a pipe (whose
    // open would wait for a writer) or a device (which may never end).
    kMissing,
    // A file may be there but cannot be read: no permission, a path that cannot be followed,
    // an input error.
    kUnreadable,
  };
  Status status = Status::kMissing;
  std::string bytes;  // the whole file when read, otherwise empty
};

// Reads a regular file from its start to its end, symbolic links followed.
RegularFileContent ReadRegularFile(const std::string& path);

}  // namespace platform
