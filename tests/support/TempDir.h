#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const noexcept { return path_; }

  // Full path of a name inside the folder.
  std::string File(std::string_view name) const;

  // Writes bytes to a file inside the folder (replacing it) and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole content of a file; "" when it cannot be read.
std::string ReadAll(const std::string& path);

}  // namespace testing_support
