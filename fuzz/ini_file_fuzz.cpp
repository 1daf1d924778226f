// The INI file access itself, on a real file in memory-backed /dev/shm: arbitrary content and
// names, a write, then reads. A write that is refused leaves the file as it was; one that is
// done reads back as written, cut by the 2047-byte rule without splitting a character.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

namespace {

const std::string& FilePath() {
  static const std::string path = "/dev/shm/vemtra-fuzz-" + std::to_string(::getpid()) + ".ini";
  return path;
}

void WriteFile(const std::string& bytes) {
  std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

std::string ReadFile() {
  std::ifstream in(FilePath(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The file goes after every input: libFuzzer ends its runs without running destructors.
struct RemoveAfterInput {
  ~RemoveAfterInput() { ::unlink(FilePath().c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RemoveAfterInput removeAfterInput;
  FuzzedDataProvider provider(data, size);
  fuzzing::SelectCodePage(provider.ConsumeIntegral<std::uint8_t>());
  const std::string section = provider.ConsumeRandomLengthString(24);
  const std::string key = provider.ConsumeRandomLengthString(24);
  // Long values reach the cut at 2047 bytes.
  std::string value = provider.ConsumeRandomLengthString(4096);
  if (provider.ConsumeBool()) value = value + std::string(2040, value.empty() ? 'v' : value.back());
  const std::string content = provider.ConsumeRemainingBytesAsString();
  WriteFile(content);

  TIniFile ini(FilePath());
  (void)ini.ReadString(section, key, "");
  (void)ini.ReadInteger(section, key, 0);

  try {
    ini.WriteString(section, key, value);
  } catch (const EIniFileException&) {
    FUZZ_CHECK(!settings::IsWritableIniEntry(section, key, value));
    FUZZ_CHECK(ReadFile() == content);
    return 0;
  }
  FUZZ_CHECK(settings::IsWritableIniEntry(section, key, value));

  const std::string_view expected = settings::TrimIniBlanks(value);
  const std::string readBack = ini.ReadString(section, key, "\x01 no value");
  if (expected.size() <= 2047) {
    FUZZ_CHECK(readBack == expected);
  } else {
    // At most one character (up to four bytes in UTF-8, two in Shift-JIS) gives way.
    FUZZ_CHECK(expected.starts_with(readBack));
    FUZZ_CHECK(readBack.size() <= 2047 && readBack.size() >= 2044);
  }
  return 0;
}
