// Version lookup with arbitrary bytes, both as a version block handed to the queries and as a
// whole ELF file whose version section is looked up and read. The block lives in a buffer of
// exactly its size, so AddressSanitizer reports any read outside it; every value a query gives
// must lie inside the block or be a string the buffer keeps.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/ElfSection.h"
#include "platform/VersionInfo.h"

namespace {

const char* const kQueries[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "\\StringFileInfo\\041103A4\\ProductName",
    "\\StringFileInfo\\041103A4\\FileVersion",
    "\\StringFileInfo\\041103a4\\CompanyName",
    "\\StringFileInfo\\041103A4\\LegalCopyright",
    "StringFileInfo\\\\041103A4\\\\",
};

volatile unsigned sink;
const int kUntouched = 0;

void CheckQuery(platform::VersionInfoBuffer& block, std::string_view subBlock) {
  const void* value = &kUntouched;
  std::uint32_t length = 7;
  if (!platform::VerQueryValueA(block, subBlock, &value, &length)) {
    FUZZ_CHECK(value == nullptr && length == 0);
    return;
  }
  FUZZ_CHECK(value != nullptr);
  const auto* bytes = static_cast<const unsigned char*>(value);
  const auto* begin = reinterpret_cast<const unsigned char*>(block.Data());
  if (bytes >= begin && bytes <= begin + block.Size()) {
    FUZZ_CHECK(length <= static_cast<std::size_t>(begin + block.Size() - bytes));
  } else {
    // A string converted for the caller: its length counts its terminating NUL.
    FUZZ_CHECK(length == 0 || std::strlen(static_cast<const char*>(value)) + 1 == length);
  }
  unsigned sum = 0;
  for (std::uint32_t i = 0; i < length; ++i) sum += bytes[i];
  sink = sum;
}

void QueryAll(platform::VersionInfoBuffer& block, std::string_view extra) {
  for (const char* query : kQueries) CheckQuery(block, query);
  CheckQuery(block, extra);
}

// The bytes as a file that exists only in memory, named through /proc.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("elf", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0);
    FUZZ_CHECK(::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  fuzzing::SelectCodePage(provider.ConsumeIntegral<std::uint8_t>());
  const bool asElf = provider.ConsumeBool();
  const std::string extra = provider.ConsumeRandomLengthString(40);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  if (!asElf) {
    platform::VersionInfoBuffer block(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(block.Data(), bytes.data(), bytes.size());
    QueryAll(block, extra);
    return 0;
  }

  const MemoryFile file(bytes);
  const std::string path = file.Path();
  for (const std::string_view name : {platform::kVersionInfoSection, std::string_view(extra)}) {
    if (const auto section = platform::FindElfSection(path, name)) {
      FUZZ_CHECK(section->offset <= bytes.size() &&
                 section->size <= bytes.size() - section->offset);
    }
  }
  const std::uint32_t blockSize = platform::GetFileVersionInfoSizeA(path);
  FUZZ_CHECK(blockSize <= platform::kMaxVersionInfoSize && blockSize <= bytes.size());
  if (blockSize == 0) return 0;
  platform::VersionInfoBuffer block(blockSize);
  FUZZ_CHECK(platform::GetFileVersionInfoA(path, 0, block));
  QueryAll(block, extra);
  return 0;
}
