#include "toolkit/ViewText.h"

#include <new>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileReading.h"
#include "toolkit/core/LineBreaks.h"

namespace toolkit {

void ThrowMemoCapacityError() {
  throw Exception(platform::Utf8ToAnsi("文字列の大きさがメモの制限を越えました"));
}

std::string LoadViewText(const std::string& path) {
  try {
    std::string bytes = platform::ReadFileShared(path);
    // The view ends at the first NUL, and what comes after it cannot change the line breaks
    // in front of it, so the line-break pass stops there too.
    if (const auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return AdjustLineBreaks(bytes);
  } catch (const std::bad_alloc&) {
    ThrowMemoCapacityError();
  }
}

}  // namespace toolkit
