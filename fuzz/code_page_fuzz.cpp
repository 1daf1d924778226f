// Conversions at the Unicode boundary with arbitrary bytes under both code pages: they never
// fail, counting units agrees with decoding, UTF-8 that decodes cleanly comes back byte for
// byte, and converting a result again changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::SelectCodePage(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::u16string wide = platform::AnsiToUtf16(bytes);
  FUZZ_CHECK(wide.size() <= bytes.size());
  // Counting gives what decoding gives: screen-reader offsets rest on it.
  FUZZ_CHECK(platform::Utf16Length(bytes) == wide.size());
  const std::string back = platform::Utf16ToAnsi(wide);
  FUZZ_CHECK(platform::Utf16ToAnsi(platform::AnsiToUtf16(back)) == back);

  if (platform::ActiveCodePage() == platform::kCodePageUtf8 &&
      wide.find(u'\uFFFD') == std::u16string::npos) {
    FUZZ_CHECK(back == bytes);
  }

  // Arbitrary UTF-16 units, lone surrogates included, on the way out.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
  const std::string encoded = platform::Utf16ToAnsi(units);
  FUZZ_CHECK(platform::AnsiToUtf16(encoded).size() <= units.size());
  return 0;
}
