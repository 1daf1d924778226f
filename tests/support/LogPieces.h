#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Pieces a log grows by in randomised tests: plain lines, every kind of break, blanks, NULs,
// control bytes, and characters of the code page whole, in parts and undecodable.
std::vector<std::string> LogPieces(unsigned codePage);

}  // namespace testing_support
