#include "toolkit/core/LineBreaks.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace toolkit {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::size_t FindForward(std::string_view text, char c, std::size_t from) {
  if (from >= text.size()) return kNone;
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                        : kNone;
}

// The last `c` in front of `end`, or kNone.
std::size_t FindBackward(std::string_view text, char c, std::size_t end) {
  if (end == 0) return kNone;
  const void* hit = memrchr(text.data(), c, end);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                        : kNone;
}

// Calls visit(position, length) for every line end from the front: length 2 for CR LF, 1 for a
// lone CR or LF. memchr finds the CR and LF bytes; under Shift-JIS one that is the second byte
// of a double-byte character is no line end (IsTrailByteAt looks back over the lead bytes in
// front of it only).
template <typename Visit>
void ForEachLineEnd(std::string_view text, Visit visit) {
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
  const auto isBreak = [&](std::size_t at) {
    return at != kNone && !(shiftJis && platform::IsTrailByteAt(text, at));
  };
  const auto next = [&](char c, std::size_t from) {
    std::size_t at = FindForward(text, c, from);
    while (at != kNone && !isBreak(at)) at = FindForward(text, c, at + 1);
    return at;
  };
  std::size_t nextCr = next('\r', 0);
  std::size_t nextLf = next('\n', 0);
  while (nextCr != kNone || nextLf != kNone) {
    const std::size_t at = std::min(nextCr, nextLf);
    if (at == nextCr && nextLf == at + 1) {
      visit(at, 2);
      nextCr = next('\r', at + 2);
      nextLf = next('\n', at + 2);
    } else if (at == nextCr) {
      visit(at, 1);
      nextCr = next('\r', at + 1);
    } else {
      visit(at, 1);
      nextLf = next('\n', at + 1);
    }
  }
}

// The bytes the text grows by: one for each lone CR or LF.
std::size_t Growth(std::string_view text) {
  std::size_t growth = 0;
  ForEachLineEnd(text, [&](std::size_t, std::size_t length) { growth += length == 1 ? 1 : 0; });
  return growth;
}

// In place from the back, for texts without lead bytes: there an LF with a CR in front of it
// is a pair, and any other CR or LF stands alone. What is still to be read always lies in
// front of where the next bytes are written.
void GrowFromTheBack(std::string& text, std::size_t oldSize) {
  char* data = text.data();
  std::size_t read = oldSize;       // bytes in front of this are still to be moved
  std::size_t write = text.size();  // and go in front of this
  std::size_t lastCr = FindBackward(std::string_view(data, oldSize), '\r', read);
  std::size_t lastLf = FindBackward(std::string_view(data, oldSize), '\n', read);
  while (write > read) {
    // Some line end grows the text, so there is one in front of `read`.
    const std::size_t at = lastCr == kNone   ? lastLf
                           : lastLf == kNone ? lastCr
                                             : std::max(lastCr, lastLf);
    const std::size_t run = read - (at + 1);
    write -= run;
    std::memmove(data + write, data + at + 1, run);
    write -= 2;
    data[write] = '\r';
    data[write + 1] = '\n';
    const bool pair = at == lastLf && at > 0 && data[at - 1] == '\r';
    read = pair ? at - 1 : at;
    // Only a line end that was used up is looked for again: searching anew for a byte the text
    // no longer has in front would scan all of it on every line.
    const std::string_view rest(data, read);
    if (lastCr != kNone && lastCr >= read) lastCr = FindBackward(rest, '\r', read);
    if (lastLf != kNone && lastLf >= read) lastLf = FindBackward(rest, '\n', read);
  }
}

// In place from the front, whatever the code page: the text first moves to the end of the
// grown buffer, then is copied forward with its line ends adjusted; the copy never overtakes
// what it reads.
void GrowFromTheFront(std::string& text, std::size_t oldSize) {
  const std::size_t growth = text.size() - oldSize;
  char* data = text.data();
  std::memmove(data + growth, data, oldSize);
  const std::string_view source(data + growth, oldSize);
  std::size_t write = 0;
  std::size_t runStart = 0;
  ForEachLineEnd(source, [&](std::size_t pos, std::size_t length) {
    std::memmove(data + write, source.data() + runStart, pos - runStart);
    write += pos - runStart;
    data[write++] = '\r';
    data[write++] = '\n';
    runStart = pos + length;
  });
  std::memmove(data + write, source.data() + runStart, oldSize - runStart);
}

}  // namespace

std::size_t LineBreakGrowth(std::string_view text) { return Growth(text); }

std::size_t AppendAdjustedLineBreaks(std::string_view text, std::string& out) {
  std::size_t runStart = 0;
  std::size_t ends = 0;
  ForEachLineEnd(text, [&](std::size_t pos, std::size_t length) {
    out.append(text.data() + runStart, pos - runStart);
    out += "\r\n";
    runStart = pos + length;
    ++ends;
  });
  // A lead byte as the very last byte stays as it is.
  out.append(text.data() + runStart, text.size() - runStart);
  return ends;
}

std::string AdjustLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + Growth(text));
  AppendAdjustedLineBreaks(text, result);
  return result;
}

void AdjustLineBreaksInPlace(std::string& text) { AdjustLineBreaksInPlace(text, Growth(text)); }

void AdjustLineBreaksInPlace(std::string& text, std::size_t growth) {
  if (growth == 0) return;
  const std::size_t oldSize = text.size();
  text.resize(oldSize + growth);
  if (platform::ActiveCodePage() == platform::kCodePageShiftJis) {
    GrowFromTheFront(text, oldSize);
  } else {
    GrowFromTheBack(text, oldSize);
  }
}

}  // namespace toolkit
