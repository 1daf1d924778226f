#pragma once

#include <string>

// The text a log view gets from a file: read in one piece, line breaks made CR LF, cut at the
// first NUL.
namespace toolkit {

// Throws EFOpenError when the file cannot be opened, and the memo's capacity error when the
// text does not fit in memory.
std::string LoadViewText(const std::string& path);

// Throws Exception("文字列の大きさがメモの制限を越えました").
[[noreturn]] void ThrowMemoCapacityError();

}  // namespace toolkit
