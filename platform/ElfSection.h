#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where a section's bytes lie in an ELF file.
struct ElfSectionExtent {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Finds a section by name in the section header table of a 32- or 64-bit ELF file of either byte
// order. Every table entry and name is checked against the file's size, so a truncated or
// corrupt file gives nullopt like a file that is not ELF, cannot be read or has no such section.
std::optional<ElfSectionExtent> FindElfSection(const std::string& path, std::string_view name);

// Reads `size` bytes at `offset` of the file; false when the file does not hold them all.
bool ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size, void* out);

}  // namespace platform
