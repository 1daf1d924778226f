/*
 * Compares file names under a case rule and swaps extensions, working on byte strings.
 */
#include "platform/FileNames.h"

#include <cwctype>

#include "platform/CodePage.h"
#include "platform/ProcessPaths.h"

namespace platform {

bool SameFileName(std::string_view a, std::string_view b, FileNameCase rule) {
  if (rule == FileNameCase::kSensitive) return a == b;
  const std::u16string wideA = AnsiToUtf16(a);
  const std::u16string wideB = AnsiToUtf16(b);
  // Letters are upper-cased one UTF-16 unit at a time, so names of different lengths cannot match.
  if (wideA.size() != wideB.size()) return false;
  for (std::size_t i = 0; i < wideA.size(); ++i) {
    if (std::towupper(static_cast<wint_t>(wideA[i])) !=
        std::towupper(static_cast<wint_t>(wideB[i]))) {
      return false;
    }
  }
  return true;
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  const std::size_t folderEnd = name.find_last_of(kPathDelimiter);
  const std::size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  const std::size_t dot = name.find_last_of('.');
  std::string result(name);
  // A dot before the last delimiter belongs to a folder: with "/" as delimiter, "/a.b/c" and
  // ".txt" give "/a.b/c.txt".
  if (dot != std::string_view::npos && dot >= nameStart) result.resize(dot);
  result += ext;
  return result;
}

}  // namespace platform
