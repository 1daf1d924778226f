#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text a log view gets from a file: read in one piece, line breaks made CR LF, cut at the
// first NUL.
namespace toolkit {

// Throws EFOpenError when the file cannot be opened, and the memo's capacity error when the
// text does not fit in memory.
std::string LoadViewText(const std::string& path);

// LoadViewText into the caller's buffer, which keeps its memory: the read and the line-break
// pass both work in it, so a buffer handed in again costs no new allocation.
void LoadViewText(const std::string& path, std::string& text);

// Throws Exception("文字列の大きさがメモの制限を越えました").
[[noreturn]] void ThrowMemoCapacityError();

// The longest line a log view takes, in bytes. The view lays out a line as a whole: a line of
// 1 MiB takes about 0.7 s and 40 MB to show, and the cost grows with the line, so a longer one
// (a log of one huge line) is refused with the capacity error instead of stalling the program.
inline constexpr std::size_t kMaxViewLineBytes = 1024 * 1024;

// Throws the capacity error when a line of the text (CR and LF bytes both end a line) is longer
// than kMaxViewLineBytes.
void CheckViewLineLengths(std::string_view text);

}  // namespace toolkit
