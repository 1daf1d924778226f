/*
 * Lists one folder's entries as bare names in byte order, subfolders named but not entered, so
 * tests can compare whole lists.
 */
#include "tests/support/FolderNames.h"

#include <algorithm>
#include <filesystem>

namespace testing_support {

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
