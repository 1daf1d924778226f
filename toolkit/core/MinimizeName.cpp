#include "toolkit/core/MinimizeName.h"

#include "platform/CodePage.h"

namespace toolkit {
namespace {

// The position of the first or last byte that is one of `wanted`, double-byte characters
// taken as units so that a trail byte never matches; npos when there is none.
std::size_t FindDelimiter(std::string_view text, std::string_view wanted, bool last) {
  std::size_t found = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t bytes = platform::CharacterBytesAt(text, pos);
    if (bytes == 1 && wanted.find(text[pos]) != std::string_view::npos) {
      found = pos;
      if (!last) break;
    }
    pos += bytes;
  }
  return found;
}

// Replaces the first folder of `dir` by "...<sep>", or empties `dir` when it names one folder.
// A "...<sep>" in front, left by an earlier step, goes first.
void CutFirstDirectory(std::string& dir, char separator) {
  const std::string sep(1, separator);
  if (dir == sep) {
    dir.clear();
    return;
  }
  const bool root = !dir.empty() && dir.front() == separator;
  if (root) dir.erase(0, 1);
  if (!dir.empty() && dir.front() == '.') dir.erase(0, 4);
  const std::size_t next = FindDelimiter(dir, sep, false);
  if (next != std::string::npos) {
    dir = "..." + sep + dir.substr(next + 1);
  } else {
    dir.clear();
  }
  if (root) dir.insert(0, sep);
}

}  // namespace

std::string MinimizeName(std::string_view fileName, const TextWidth& width, int maxWidth,
                         PathStyle style) {
  const std::string sep(1, style.separator);
  const std::string delimiters = style.drives ? sep + ":" : sep;

  std::string result(fileName);
  const std::size_t split = FindDelimiter(fileName, delimiters, true);
  const std::size_t nameStart = split == std::string_view::npos ? 0 : split + 1;
  std::string dir(fileName.substr(0, nameStart));
  const std::string name(fileName.substr(nameStart));
  std::string drive;
  if (style.drives && dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }

  const std::string elidedRoot = sep + "..." + sep;
  // Every pass either shortens what follows the "..." marker in `dir` or drops the drive,
  // so the loop ends.
  while ((!dir.empty() || !drive.empty()) && width(result) > maxWidth) {
    if (dir == elidedRoot) {
      drive.clear();
      dir = "..." + sep;
    } else if (dir.empty()) {
      drive.clear();
    } else {
      CutFirstDirectory(dir, style.separator);
    }
    result = drive + dir + name;
  }
  return result;
}

}  // namespace toolkit
