#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs this program again with the arguments and collects what it prints; false when it could
// not start or did not exit with 0 (its output is kept for the message).
bool RunSelf(const std::string& self, const std::vector<std::string>& arguments,
             std::string& output);

}  // namespace bench
