#include "toolkit/ViewText.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileReading.h"
#include "toolkit/core/LineBreaks.h"

namespace toolkit {

void ThrowMemoCapacityError() {
  throw Exception(platform::Utf8ToAnsi("文字列の大きさがメモの制限を越えました"));
}

void CheckViewLineLengths(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data())
                      : text.size();
    if (end - start > kMaxViewLineBytes) {
      // Only a CR can still break this stretch into short enough lines.
      std::size_t run = 0;
      for (std::size_t i = start; i < end; ++i) {
        run = text[i] == '\r' ? 0 : run + 1;
        if (run > kMaxViewLineBytes) ThrowMemoCapacityError();
      }
    }
    start = end + 1;
  }
}

std::string LoadViewText(const std::string& path) {
  std::string text;
  LoadViewText(path, text);
  return text;
}

namespace {

// Room behind a loaded text, so that the marker line and the user's typing fit without moving
// the whole text to new memory.
constexpr std::size_t kRoomBehind = 64 * 1024;

// Gives the buffer room for `bytes` without the string's doubling growth: a big buffer gets what
// it needs and a sixteenth more, so that the next loads of a growing log fit in it as well.
// What the buffer held is of no more use.
void MakeRoom(std::string& text, std::size_t bytes) {
  if (text.capacity() >= bytes) return;
  std::string fresh;
  fresh.reserve(bytes + bytes / 16);  // from empty, the request is what is allocated
  text.swap(fresh);
}

}  // namespace

void LoadViewText(const std::string& path, std::string& text) {
  try {
    platform::SharedReadFile file(path);
    if (file.SizeAtOpening() > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    MakeRoom(text, static_cast<std::size_t>(file.SizeAtOpening()) + kRoomBehind);
    file.ReadAll(text);
    // The view ends at the first NUL, and what comes after it cannot change the line breaks
    // in front of it, so the line-break pass stops there too.
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    const std::size_t growth = LineBreakGrowth(text);
    const std::size_t needed = text.size() + growth + kRoomBehind;
    if (growth > 0 && text.capacity() < needed) {
      std::string grown;
      MakeRoom(grown, needed);
      AppendAdjustedLineBreaks(text, grown);
      text.swap(grown);
    } else {
      AdjustLineBreaksInPlace(text, growth);
    }
  } catch (const std::bad_alloc&) {
    ThrowMemoCapacityError();
  }
}

}  // namespace toolkit
