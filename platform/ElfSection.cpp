/*
 * Looks up a section in an ELF file and reads byte ranges, using positioned reads on a regular
 * file. FindElfSection takes class and byte order from the first 16 bytes, picks the matching
 * layout, locates the section header table, loads the section name table and then compares names
 * entry by entry. Offsets and sizes taken from the file are checked against its size before they
 * are used for reading or allocating.
 */
#include "platform/ElfSection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileDescriptor.h"

namespace platform {
namespace {

// An open file read at given offsets.
class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

  bool IsOpen() const noexcept { return fd_.IsOpen(); }

  // A regular file's size; nullopt for anything else (a folder, a pipe, a device).
  std::optional<std::uint64_t> RegularFileSize() const {
    // Asks the open descriptor and not the path, so the size belongs to the file being read even
    // if the path is replaced.
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  // Repeats after short reads and interruptions until `size` bytes are there; false on an error or
  // when the file ends first, and `out` may then be partly filled.
  bool ReadAt(std::uint64_t offset, std::size_t size, void* out) const {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
      const ssize_t got = ::pread(fd_.Get(), bytes, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  FileDescriptor fd_;
};

// Reads the fields of headers as they are laid out in the file.
class FieldReader {
 public:
  FieldReader(const unsigned char* bytes, std::size_t size, bool bigEndian)
      : bytes_(bytes), size_(size), bigEndian_(bigEndian) {}

  // An unsigned field of `width` bytes at `at`; the caller has checked that it lies inside.
  std::uint64_t Get(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Takes the most significant byte first: the bytes 12 34 (hex) give 0x1234 in a big-endian
      // file and 0x3412 in a little-endian one.
      const std::size_t index = bigEndian_ ? at + i : at + width - 1 - i;
      value = value << 8 | bytes_[index];
    }
    return value;
  }
  std::size_t Size() const noexcept { return size_; }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  bool bigEndian_;
};

// Offsets and widths of the fields this lookup reads, for one ELF class.
struct ElfLayout {
  std::size_t headerSize;
  std::size_t shoff, shoffWidth, shentsize, shnum, shstrndx;
  std::size_t sectionHeaderSize;
  // These offsets count from the start of a section header, those above from the start of the
  // file; wordWidth is the width of shOffset and shSize.
  std::size_t shName, shType, shOffset, shSize, shLink, wordWidth;
};

constexpr ElfLayout kElf32{52, 32, 4, 46, 48, 50, 40, 0, 4, 16, 20, 24, 4};
constexpr ElfLayout kElf64{64, 40, 8, 58, 60, 62, 64, 0, 4, 24, 32, 40, 8};

constexpr std::uint32_t kSectionNoBits = 8;       // SHT_NOBITS: no bytes in the file
constexpr std::uint64_t kExtendedIndex = 0xFFFF;  // SHN_XINDEX

// Subtracts instead of adding, because offset + size could wrap: with offset 10, size 2^64-1 and
// total 100 the sum would be 9 and pass.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
  return offset <= total && size <= total - offset;
}

}  // namespace

std::optional<ElfSectionExtent> FindElfSection(const std::string& path, std::string_view name) {
  const FileHandle file(path);
  if (!file.IsOpen()) return std::nullopt;
  const auto fileSize = file.RegularFileSize();
  if (!fileSize) return std::nullopt;

  std::array<unsigned char, 64> header{};
  // The class byte decides whether the header has 52 or 64 bytes, so the identification is read
  // alone first.
  if (*fileSize < 16 || !file.ReadAt(0, 16, header.data())) return std::nullopt;
  // The literal is split because "E" is a hex digit and would otherwise be taken into the \x
  // escape.
  if (std::memcmp(header.data(),
                  "\x7F"
                  "ELF",
                  4) != 0)
    return std::nullopt;
  const unsigned char elfClass = header[4];
  const unsigned char elfData = header[5];
  if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2)) return std::nullopt;
  const ElfLayout& layout = elfClass == 1 ? kElf32 : kElf64;
  if (*fileSize < layout.headerSize || !file.ReadAt(0, layout.headerSize, header.data())) {
    return std::nullopt;
  }
  const FieldReader elf(header.data(), layout.headerSize, elfData == 2);
  const std::uint64_t tableOffset = elf.Get(layout.shoff, layout.shoffWidth);
  const std::uint64_t entrySize = elf.Get(layout.shentsize, 2);
  std::uint64_t count = elf.Get(layout.shnum, 2);
  std::uint64_t namesIndex = elf.Get(layout.shstrndx, 2);
  // Entries larger than the known header are accepted and stepped over by entrySize; the lower
  // bound also keeps the divisions below from dividing by zero.
  if (tableOffset == 0 || entrySize < layout.sectionHeaderSize) return std::nullopt;

  std::vector<unsigned char> entry(layout.sectionHeaderSize);
  // The reader returned points into the shared `entry` buffer, so take its fields before the next
  // call overwrites them.
  auto readEntry = [&](std::uint64_t index) -> std::optional<FieldReader> {
    // Entry 0 may be read while count is still 0, since the real count is fetched from there.
    if (index >= count && !(index == 0 && count == 0)) return std::nullopt;
    // Bounds the index so that index * entrySize cannot overflow; a wrap in adding tableOffset
    // shows as at < tableOffset.
    if (index > (*fileSize / entrySize)) return std::nullopt;
    const std::uint64_t at = tableOffset + index * entrySize;
    if (at < tableOffset || !Within(at, entry.size(), *fileSize)) return std::nullopt;
    if (!file.ReadAt(at, entry.size(), entry.data())) return std::nullopt;
    return FieldReader(entry.data(), entry.size(), elfData == 2);
  };

  // Extended numbering: with many sections the count and the names' index live in entry 0.
  if (count == 0 || namesIndex == kExtendedIndex) {
    const auto first = readEntry(0);
    if (!first) return std::nullopt;
    if (count == 0) count = first->Get(layout.shSize, layout.wordWidth);
    if (namesIndex == kExtendedIndex) namesIndex = first->Get(layout.shLink, 4);
  }
  // Dividing first keeps count * entrySize within the file size: 6400 bytes hold at most 100
  // entries of 64.
  if (count == 0 || count > *fileSize / entrySize) return std::nullopt;
  if (!Within(tableOffset, count * entrySize, *fileSize)) return std::nullopt;

  const auto names = readEntry(namesIndex);
  if (!names || names->Get(layout.shType, 4) == kSectionNoBits) return std::nullopt;
  const std::uint64_t namesOffset = names->Get(layout.shOffset, layout.wordWidth);
  const std::uint64_t namesSize = names->Get(layout.shSize, layout.wordWidth);
  // Must come before the allocation, so that a bogus size cannot ask for more memory than the file
  // is long.
  if (!Within(namesOffset, namesSize, *fileSize)) return std::nullopt;
  std::vector<char> nameTable(static_cast<std::size_t>(namesSize));
  if (!nameTable.empty() && !file.ReadAt(namesOffset, nameTable.size(), nameTable.data())) {
    return std::nullopt;
  }

  // Entry 0 is the reserved null section, so the search starts at 1.
  for (std::uint64_t index = 1; index < count; ++index) {
    const auto section = readEntry(index);
    if (!section) return std::nullopt;
    const std::uint64_t nameOffset = section->Get(layout.shName, 4);
    // A name offset outside the table skips just this section, while an unreadable entry ends the
    // whole search.
    if (nameOffset >= nameTable.size()) continue;
    const char* start = nameTable.data() + nameOffset;
    const void* end = std::memchr(start, '\0', nameTable.size() - nameOffset);
    if (end == nullptr) continue;  // a name without its NUL inside the table
    if (std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start)) !=
        name) {
      continue;
    }
    // The first section with the name decides: if it has no bytes in the file or lies outside it,
    // later ones are not tried.
    if (section->Get(layout.shType, 4) == kSectionNoBits) return std::nullopt;
    const ElfSectionExtent extent{section->Get(layout.shOffset, layout.wordWidth),
                                  section->Get(layout.shSize, layout.wordWidth)};
    if (!Within(extent.offset, extent.size, *fileSize)) return std::nullopt;
    return extent;
  }
  return std::nullopt;
}

// `out` must have room for `size` bytes. The range is checked before reading, so one that does not
// fit leaves `out` untouched.
bool ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t size, void* out) {
  const FileHandle file(path);
  if (!file.IsOpen()) return false;
  const auto fileSize = file.RegularFileSize();
  if (!fileSize || !Within(offset, size, *fileSize)) return false;
  return file.ReadAt(offset, static_cast<std::size_t>(size), out);
}

}  // namespace platform
