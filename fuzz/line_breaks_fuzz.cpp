// The line-break pass under both code pages: the output holds only CR LF pairs as breaks, and
// it is exactly the input with each break (CR LF, lone CR, lone LF) written as CR LF, a
// double-byte character's second byte never counting as a break.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "toolkit/core/LineBreaks.h"

namespace {

bool ShiftJis() { return platform::ActiveCodePage() == platform::kCodePageShiftJis; }

// Every CR is directly followed by its LF and every LF directly follows its CR; the two bytes
// of a double-byte character are skipped together.
bool OnlyPairedBreaks(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (ShiftJis() && fuzzing::IsShiftJisLead(byte) && i + 1 < text.size()) {
      ++i;
    } else if (byte == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      ++i;
    } else if (byte == '\n') {
      return false;
    }
  }
  return true;
}

// The input's bytes other than the CR and LF bytes of its breaks, in order; each break is
// recorded as one '\n'.
std::string Skeleton(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (ShiftJis() && fuzzing::IsShiftJisLead(byte) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
    } else if (byte == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else if (byte == '\n') {
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::SelectCodePage(data[0]);
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string output = toolkit::AdjustLineBreaks(input);

  FUZZ_CHECK(OnlyPairedBreaks(output));
  // The output read the same way gives the input's skeleton back: nothing lost, nothing added
  // but the CR of each break.
  FUZZ_CHECK(Skeleton(output) == Skeleton(input));
  // And the pass settles: applied again, it changes nothing.
  FUZZ_CHECK(toolkit::AdjustLineBreaks(output) == output);
  return 0;
}
