#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Version information of an executable. The build puts a version block, in the binary layout of
// a version resource (a VS_VERSIONINFO root node holding the fixed file info, a StringFileInfo
// node with one string table per translation, each string in UTF-16, and a VarFileInfo node
// with the Translation table), into the file's ELF section kVersionInfoSection. The three calls
// below read it the way a program reads a version resource: ask for the size, read the block
// into a buffer of that size, then query values by sub-block name. Every call reads the file
// anew.
namespace platform {

inline constexpr std::string_view kVersionInfoSection = ".vemtra_version";

// A root node's wLength is 16 bits, so no sound block is larger than this.
inline constexpr std::uint32_t kMaxVersionInfoSize = 0x10000;

// The buffer a version block is read into. It also keeps the strings that queries convert to
// the active code page, so that a value a query points at stays valid for the buffer's whole
// life, like the block's own binary values.
class VersionInfoBuffer {
 public:
  explicit VersionInfoBuffer(std::uint32_t size) : bytes_(size) {}

  std::byte* Data() noexcept { return bytes_.data(); }
  const std::byte* Data() const noexcept { return bytes_.data(); }
  std::uint32_t Size() const noexcept { return static_cast<std::uint32_t>(bytes_.size()); }

  // Keeps a converted string; its bytes stay where they are until the buffer goes.
  const std::string& KeepConverted(std::string text) {
    return converted_.emplace_back(std::move(text));
  }

 private:
  std::vector<std::byte> bytes_;
  std::deque<std::string> converted_;
};

// The size of the file's version block, or 0 when the file cannot be read, is not an ELF file,
// has no version section or one larger than kMaxVersionInfoSize.
std::uint32_t GetFileVersionInfoSizeA(const std::string& fileName);

// Reads the file's version block into the buffer, at most the buffer's size of it. False when
// the file cannot be read or has no version section.
bool GetFileVersionInfoA(const std::string& fileName, std::uint32_t handle,
                         VersionInfoBuffer& buffer);

// Finds a value in a version block by its sub-block name: "\" for the fixed file info,
// "\VarFileInfo\Translation" for the translation table, "\StringFileInfo\<lang><codepage>\<key>"
// for a string. Names are separated by backslashes and match without regard to case.
// Binary values: *value points into the block and *length counts bytes. Strings: *value points
// at the string converted to the active code page and kept by the buffer, and *length counts
// its bytes and the terminating NUL. False, with *value null and *length 0, when there is no
// such value. Every node is checked against its parent and the buffer, so a corrupt block never
// makes a query read outside the buffer.
bool VerQueryValueA(VersionInfoBuffer& block, std::string_view subBlock, const void** value,
                    std::uint32_t* length);

}  // namespace platform
