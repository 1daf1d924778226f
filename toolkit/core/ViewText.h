#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/MappedBytes.h"
#include "toolkit/core/LoadCheckpoints.h"

// The text a log view gets from a file: read in one piece, line breaks made CR LF, cut at the
// first NUL.
namespace toolkit {

// Throws EFOpenError when the file cannot be opened, and the memo's capacity error when the
// text does not fit in memory.
std::string LoadViewText(const std::string& path);

// LoadViewText into the caller's buffer, which keeps its memory, so a buffer handed in again
// costs no new allocation.
void LoadViewText(const std::string& path, std::string& text);

// The same in one pass over the file: each piece read is cut at a NUL, line-broken and compared
// with `shown` (the text a view shows) while it is in the processor's cache. When the text's
// first bytes are those of `shown`, at least `keepAtLeast` of them, nothing of them is copied:
// `text` receives only what follows, and the count of bytes kept from `shown` is returned, so
// that the text is shown[0, count) followed by `text`. Otherwise `text` receives the whole text
// and 0 is returned. kKeepNothing always gives the whole text.
inline constexpr std::size_t kKeepNothing = static_cast<std::size_t>(-1);
std::size_t LoadViewText(const std::string& path, std::string& text, std::string_view shown,
                         std::size_t keepAtLeast);
// The same into mapped memory, which the log view holds: it grows without copying. A load that
// gathers the whole text from its start also gives the count of its line ends (each CR LF of
// the text that ends a line), so that the text's index is sized without counting them again.
// `known` are the checkpoints of the load that gave `shown`: the file's stretches between them
// are compared with it on several threads. The load gives the checkpoints of the text it makes
// (shown[0, kept) followed by `text`). `beforeWholeText` is called once the load knows it
// gathers a whole new text, before it takes the memory for it.
struct LoadedText {
  std::size_t kept = 0;
  std::optional<std::size_t> lineEnds;
  LoadCheckpoints checkpoints;
};
LoadedText LoadViewText(const std::string& path, platform::MappedBytes& text,
                        std::string_view shown, std::size_t keepAtLeast,
                        std::span<const LoadCheckpoint> known = {},
                        const std::function<void()>& beforeWholeText = {});

// Throws Exception("文字列の大きさがメモの制限を越えました").
[[noreturn]] void ThrowMemoCapacityError();

// The longest line the last-line view takes, in bytes. That view lays out a line as a whole: a
// line of 1 MiB takes about 0.7 s and 40 MB to show, and the cost grows with the line, so a
// longer one is refused with the capacity error instead of stalling the program.
inline constexpr std::size_t kMaxViewLineBytes = 1024 * 1024;

// Throws the capacity error when a line of the text (CR and LF bytes both end a line) is longer
// than kMaxViewLineBytes.
void CheckViewLineLengths(std::string_view text);

}  // namespace toolkit
