#include "toolkit/core/LineBreaks.h"

#include "platform/CodePage.h"

namespace toolkit {

std::string AdjustLineBreaks(std::string_view text) {
  std::string result;
  // Room for a few added CRs; logs with LF ends grow by one byte a line.
  result.reserve(text.size() + text.size() / 32 + 16);
  const bool doubleByte = platform::ActiveCodePage() == platform::kCodePageShiftJis;

  std::size_t runStart = 0;  // start of the bytes not yet copied
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\r' || c == '\n') {
      result.append(text.data() + runStart, pos - runStart);
      result += "\r\n";
      pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
      runStart = pos;
    } else if (doubleByte && platform::IsLeadByte(static_cast<unsigned char>(c))) {
      pos += 2;  // the trail byte goes along, even a CR or an LF
    } else {
      ++pos;
    }
  }
  // A lead byte as the very last byte stays as it is.
  if (runStart < text.size()) result.append(text.data() + runStart, text.size() - runStart);
  return result;
}

}  // namespace toolkit
