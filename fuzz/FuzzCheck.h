#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

// A broken property stops the run with a message; libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace fuzzing {

// Odd selector bytes run an input under Shift-JIS, even ones under UTF-8, so that every input
// is tried under both as the fuzzer mutates that one byte.
inline void SelectCodePage(unsigned char selector) {
  platform::SetActiveCodePage((selector & 1) != 0 ? platform::kCodePageShiftJis
                                                  : platform::kCodePageUtf8);
}

inline bool IsShiftJisLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A text is a sequence of whole characters: under Shift-JIS it cannot end with a lead byte
// that has no second byte. Such an ending is cut off.
inline std::string_view WholeCharacters(std::string_view text) {
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return text;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (IsShiftJisLead(static_cast<unsigned char>(text[pos])) && pos + 1 == text.size()) {
      return text.substr(0, pos);
    }
    pos += IsShiftJisLead(static_cast<unsigned char>(text[pos])) ? 2 : 1;
  }
  return text;
}

// With VEMTRA_FUZZ_SHOW set, prints a labelled value with its bytes escaped: running a target on
// one saved input then shows what the input was made into.
inline void Show(const char* label, std::string_view bytes) {
  static const bool enabled = std::getenv("VEMTRA_FUZZ_SHOW") != nullptr;
  if (!enabled) return;
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char escaped[8];
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  std::fprintf(stderr, "%s: \"%s\"\n", label, text.c_str());
}

}  // namespace fuzzing
