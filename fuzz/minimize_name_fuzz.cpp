// Path shortening with arbitrary names, widths and width measures, both path styles and both
// code pages: it ends after a bounded number of measurements, and its result is the whole
// name when that fits, else the bare name part or a shorter form that fits and ends with it.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "toolkit/core/MinimizeName.h"

namespace {

// The name part: what follows the last separator (or drive colon) that is not the second byte
// of a double-byte character.
std::string_view NamePart(std::string_view name, toolkit::PathStyle style) {
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (shiftJis && fuzzing::IsShiftJisLead(static_cast<unsigned char>(name[i])) &&
        i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (name[i] == style.separator || (style.drives && name[i] == ':')) start = i + 1;
  }
  return name.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  fuzzing::SelectCodePage(provider.ConsumeIntegral<std::uint8_t>());
  const toolkit::PathStyle style =
      provider.ConsumeBool() ? toolkit::kWindowsPaths : toolkit::kPosixPaths;
  const int maxWidth = provider.ConsumeIntegralInRange<int>(-5, 400);
  // Each byte value has its own width, 0 to 15 pixels, as a proportional font would.
  std::array<int, 256> widths{};
  const std::uint8_t scale = provider.ConsumeIntegral<std::uint8_t>();
  for (std::size_t i = 0; i < widths.size(); ++i)
    widths[i] = static_cast<int>((i * 7 + scale) % 16);
  const std::string name = provider.ConsumeRemainingBytesAsString();

  std::size_t measurements = 0;
  const toolkit::TextWidth width = [&](std::string_view text) {
    ++measurements;
    int total = 0;
    for (char c : text) total += widths[static_cast<unsigned char>(c)];
    return total;
  };
  const std::string result = toolkit::MinimizeName(name, width, maxWidth, style);

  // Each pass drops a folder or the drive, so there are at most as many as the name has bytes.
  FUZZ_CHECK(measurements <= name.size() + 2);
  const std::string_view namePart = NamePart(name, style);
  FUZZ_CHECK(std::string_view(result).ends_with(namePart));
  if (width(name) <= maxWidth) {
    FUZZ_CHECK(result == name);
  } else if (result != namePart) {
    FUZZ_CHECK(width(result) <= maxWidth);
    // Folders give way to "...<sep>", which can make a name longer by a few bytes at most.
    FUZZ_CHECK(result.size() <= name.size() + 4);
  }
  return 0;
}
