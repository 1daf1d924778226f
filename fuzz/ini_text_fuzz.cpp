// INI text with arbitrary content and names under both code pages. Reading finds a value that
// is a piece of one line of the text; writing a key that may be written changes the text only
// by that key's line (and a new section header with the empty line before it), and the key
// then reads back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/IniLines.h"
#include "settings/IniText.h"

namespace {

using fuzzing::Line;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The lines of `after` are those of `before` with at most `inserted` lines added in one place
// and at most one line changed there: the key's line, or the last line that gained a break.
void CheckOneEdit(std::string_view before, std::string_view after, std::string_view key,
                  std::string_view value) {
  const auto old = fuzzing::SplitLines(before);
  const auto now = fuzzing::SplitLines(after);
  std::size_t head = 0;
  while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < old.size() - head && tail < now.size() - head &&
         old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t oldMiddle = old.size() - head - tail;
  const std::size_t newMiddle = now.size() - head - tail;
  FUZZ_CHECK(oldMiddle <= 1);
  FUZZ_CHECK(newMiddle <= oldMiddle + 3);
  // The one line that the key's line replaced, or that gained a break at the end.
  if (oldMiddle == 1) {
    const Line& changed = old[head];
    const Line& first = now[head];
    const bool gainedBreak =
        changed.lineBreak.empty() && changed.content == first.content && head + 1 == old.size();
    const bool keyLine = changed.lineBreak == first.lineBreak &&
                         first.content.find(value) != std::string_view::npos &&
                         settings::FindIniChar(changed.content, '=') != std::string_view::npos;
    FUZZ_CHECK(gainedBreak || keyLine);
  }
  // Every added line is the key's line, a section header or the empty line before one.
  for (std::size_t i = head + (oldMiddle == 1 ? 1 : 0); i < head + newMiddle; ++i) {
    const std::string_view content = now[i].content;
    FUZZ_CHECK(content.empty() || content.front() == '[' || content.find(key) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  fuzzing::SelectCodePage(provider.ConsumeIntegral<std::uint8_t>());
  const std::string section = provider.ConsumeRandomLengthString(24);
  const std::string key = provider.ConsumeRandomLengthString(24);
  const std::string value = provider.ConsumeRandomLengthString(64);
  const std::string text = provider.ConsumeRemainingBytesAsString();
  fuzzing::Show("code page", std::to_string(platform::ActiveCodePage()));
  fuzzing::Show("section", section);
  fuzzing::Show("key", key);
  fuzzing::Show("value", value);
  fuzzing::Show("text", text);

  if (const auto found = settings::FindIniValue(text, section, key)) {
    // A view into the text, within one line, with no blank at either end.
    FUZZ_CHECK(found->data() >= text.data() &&
               found->data() + found->size() <= text.data() + text.size());
    FUZZ_CHECK(found->find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(found->empty() || (!Blank(found->front()) && !Blank(found->back())));
  }

  if (!settings::IsWritableIniEntry(section, key, value)) return 0;
  const std::string written = settings::SetIniValue(text, section, key, value);
  fuzzing::Show("written", written);
  const auto readBack = settings::FindIniValue(written, section, key);
  FUZZ_CHECK(readBack.has_value());
  FUZZ_CHECK(*readBack == settings::TrimIniBlanks(value));
  CheckOneEdit(text, written, settings::TrimIniBlanks(key), settings::TrimIniBlanks(value));
  // Writing the same value again changes nothing (blanks around a value are not kept as such).
  if (value == settings::TrimIniBlanks(value))
    FUZZ_CHECK(settings::SetIniValue(written, section, key, value) == written);
  return 0;
}
