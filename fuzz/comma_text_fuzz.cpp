// Comma text under both code pages: any bytes read without harm, and any list written as comma
// text reads back as the same list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "toolkit/core/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  fuzzing::SelectCodePage(provider.ConsumeIntegral<std::uint8_t>());

  // A list made of whole characters of the code page (a file name never ends in half a
  // double-byte character).
  std::vector<std::string> entries(provider.ConsumeIntegralInRange<std::size_t>(0, 8));
  for (std::string& entry : entries)
    entry = std::string(fuzzing::WholeCharacters(provider.ConsumeRandomLengthString(300)));
  toolkit::TStringList list;
  for (const std::string& entry : entries) list.Add(entry);

  const std::string text = list.CommaText();
  toolkit::TStringList readBack;
  readBack.SetCommaText(text);
  FUZZ_CHECK(readBack.Items() == entries);

  // Whatever else the input holds, read as a comma text that someone edited by hand.
  const std::string rest = provider.ConsumeRemainingBytesAsString();
  toolkit::TStringList parsed;
  parsed.SetCommaText(rest);
  for (const std::string& entry : parsed.Items()) FUZZ_CHECK(entry.size() <= rest.size());
  // What was read is a list like any other: its own text gives it back. Only the last entry
  // can end in half a double-byte character, when the text does; such an entry has no written
  // form, since its lead byte takes whatever follows along.
  bool wholeEntries = true;
  for (const std::string& entry : parsed.Items())
    wholeEntries = wholeEntries && fuzzing::WholeCharacters(entry).size() == entry.size();
  if (wholeEntries) {
    toolkit::TStringList again;
    again.SetCommaText(parsed.CommaText());
    FUZZ_CHECK(again.Items() == parsed.Items());
  }
  return 0;
}
