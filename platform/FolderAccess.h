#pragma once

#include <string>

namespace platform {

// Whether this process may create and replace files in the folder: it exists, and the user
// may write and search it on a file system mounted for writing.
bool CanWriteFolder(const std::string& folder);

// Whether a file (not a folder) of that name exists.
bool FileExists(const std::string& path);

// Creates the folder and any missing parents, readable only by the user (0700). True when the
// folder exists afterwards.
bool CreateFolders(const std::string& folder);

// The folder part of a full name, without its final separator ("/" for a name in the root).
std::string ParentFolder(const std::string& path);

// The name part of a full name: everything after its last separator.
std::string BareFileName(const std::string& path);

}  // namespace platform
