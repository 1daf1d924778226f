#pragma once

#include <string>

namespace platform {

// The folder for the user's own state files: $XDG_STATE_HOME when it holds an absolute path,
// otherwise ".local/state" in the user's home folder. Asked afresh at every call; the folder
// need not exist yet.
std::string UserStateFolder();

}  // namespace platform
