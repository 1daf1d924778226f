#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

// A settings file could not be written.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// One access to an INI file. Nothing is cached: every read sees the file as it is on disk.
// Section and key names match without regard to letter case.
class TIniFile {
 public:
  // Creating never touches the file.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const noexcept { return fileName_; }

  // The value after "=", blanks around it removed, at most 2047 characters; the default when
  // the file, the section or the key is missing. Never fails.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  // The text with one pair of matching quotation marks dropped, by the integer text rule; the
  // default when it is rejected.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;

  // Sets the key, creating file, section or key as needed; every other line stays as it was.
  // The file is replaced atomically; its mode is kept and a symbolic link is written through.
  // Throws EIniFileException("<path> に書き込めません") and leaves the file untouched when it
  // cannot be written, and also for a name or value that would break the file's lines: a line
  // break anywhere, "]" in the section, "=" in the key, a key that begins with "[" or ";", or a
  // name that ends in the first byte of a double-byte character.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

 private:
  std::string fileName_;
};
