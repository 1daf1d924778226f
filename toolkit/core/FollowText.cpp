#include "toolkit/core/FollowText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/CodePage.h"
#include "toolkit/core/Trim.h"
#include "toolkit/core/ViewText.h"

namespace toolkit {
namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The line ends of a line-broken text outside [start, end), which stripping its blanks leaves.
// Each is a CR LF there, so its LF counts it; only the first byte behind the end can be the
// second byte of a character, the byte in front of it being no blank.
std::size_t LineEndsStripped(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view front = text.substr(0, start);
  const std::string_view back = text.substr(end);
  std::size_t ends = static_cast<std::size_t>(std::count(front.begin(), front.end(), '\n') +
                                              std::count(back.begin(), back.end(), '\n'));
  if (!back.empty() && back.front() == '\n' &&
      platform::ActiveCodePage() == platform::kCodePageShiftJis &&
      platform::IsTrailByteAt(text, end)) {
    --ends;
  }
  return ends;
}

// The stripping of a load that kept the shown start. The end is stripped from the new part
// while that holds more than blanks, and from the kept start when the new part is all blanks;
// the front was stripped when the kept start was received, unless the stripping is new (then
// the whole text is made and stripped as any other).
void StripKept(FollowStep& step, std::string_view shown, BytePosition received) {
  platform::MappedBytes& text = step.text;
  BytePosition end = text.size();
  while (end > 0 && Blank(text[end - 1])) --end;
  BytePosition keptEnd = step.kept;
  if (end == 0) {
    while (keptEnd > 0 && Blank(shown[keptEnd - 1])) --keptEnd;
  }
  if (Blank(shown.front()) || keptEnd < received) {
    platform::MappedBytes whole(shown.substr(0, step.kept));
    whole.append(text);
    text.swap(whole);
    step.kept = 0;
  } else {
    text.resize(end);
    step.kept = keptEnd;
  }
}

// Checkpoints hold for the text the view shows as long as it begins with the text they were made
// in: the ones behind its end go.
void KeepCheckpointsWithin(FollowStep& step) {
  const BytePosition end = step.kept + step.text.size();
  std::erase_if(step.checkpoints, [end](const LoadCheckpoint& c) { return c.textOffset > end; });
}

}  // namespace

FollowStep ReadFollowedFile(const std::string& path, std::string_view shown, BytePosition received,
                            bool stripBlanks, platform::MappedBytes spare,
                            std::span<const LoadCheckpoint> known,
                            const std::function<void()>& beforeWholeText) {
  FollowStep step;
  step.text = std::move(spare);
  LoadedText loaded =
      LoadViewText(path, step.text, shown, received > 0 ? received : kKeepNothing,
                   received > 0 ? known : std::span<const LoadCheckpoint>(), beforeWholeText);
  step.kept = loaded.kept;
  step.lineEnds = loaded.lineEnds;
  step.checkpoints = std::move(loaded.checkpoints);
  if (!stripBlanks) return step;
  try {
    if (step.kept > 0) StripKept(step, shown, received);
  } catch (const std::bad_alloc&) {
    ThrowMemoCapacityError();
  }
  // The load has compared the text with the one shown already; only blanks stripped from the
  // front of the file can make a text whose start it did not see.
  if (step.kept == 0) {
    platform::MappedBytes& text = step.text;
    const std::string_view trimmed = TrimControlBytes(text);
    const auto start = static_cast<BytePosition>(trimmed.data() - text.data());
    if (step.lineEnds) *step.lineEnds -= LineEndsStripped(text, start, start + trimmed.size());
    // An empty text may have no memory at all, which memmove must not be given.
    if (!trimmed.empty()) std::memmove(text.data(), trimmed.data(), trimmed.size());
    text.resize(trimmed.size());
    step.compare = start > 0;
    // Blanks stripped from the front move the whole text: its checkpoints no longer hold.
    if (start > 0) step.checkpoints.clear();
  }
  KeepCheckpointsWithin(step);
  return step;
}

}  // namespace toolkit
