#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the file's content with `bytes` so that a reader sees either the old file or the new
// one, never a part, and a crash loses neither: a temporary file beside it is written, flushed
// and renamed over it, and the folder is flushed.
// A symbolic link is followed to its target, which is replaced while the link stays; a dangling
// link creates its target. A file that is there keeps its mode and, where this process may give
// it, its owner; a new one gets 0666 less the umask.
// False, with the file untouched and no temporary file left, when it cannot be done: the name
// holds something other than a regular file, the file may not be written (even when its folder
// would allow the replacement), the links cannot be followed, or a step fails.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
