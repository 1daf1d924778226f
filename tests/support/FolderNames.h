#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The names of the entries in a folder, sorted: directory order is arbitrary.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace testing_support
