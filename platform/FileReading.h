#pragma once

#include <string>

namespace platform {

// Reads the whole file, from its start to its size at opening, in one piece. While it reads,
// the file holds a shared read lock, so a writer holding a write lock makes the open fail and a
// writer asking for one meanwhile is refused. Throws EFOpenError with the message
// "ファイル "<path>". <reason> は開けません" when the file cannot be opened (missing, a
// directory, no access, sharing conflict), and std::bad_alloc when it does not fit in memory.
std::string ReadFileShared(const std::string& path);

}  // namespace platform
