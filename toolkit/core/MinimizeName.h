#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

// How paths are written: the folder separator and whether a drive letter with ":" can lead.
struct PathStyle {
  char separator;
  bool drives;
};

inline constexpr PathStyle kPosixPaths{'/', false};
inline constexpr PathStyle kWindowsPaths{'\\', true};

using TextWidth = std::function<int(std::string_view text)>;

// Shortens a file name to fit `maxWidth` by replacing leading folders with "...<sep>", down to
// the bare name part when nothing else fits. Widths come from `width`.
std::string MinimizeName(std::string_view fileName, const TextWidth& width, int maxWidth,
                         PathStyle style = kPosixPaths);

}  // namespace toolkit
