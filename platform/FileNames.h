#pragma once

#include <string>
#include <string_view>

namespace platform {

// How the file system tells two names apart.
enum class FileNameCase {
  kSensitive,    // byte for byte, as Linux file systems do
  kInsensitive,  // letter case ignored under the user's locale, as Windows file systems do
};

inline constexpr FileNameCase kFileSystemNameCase = FileNameCase::kSensitive;

// Whether two full file names name the same file by the given rule.
bool SameFileName(std::string_view a, std::string_view b, FileNameCase rule = kFileSystemNameCase);

// The name with the extension of its last component (from its last ".") replaced by `ext`,
// or `ext` appended when the last component has no ".".
std::string ChangeFileExt(std::string_view name, std::string_view ext);

}  // namespace platform
