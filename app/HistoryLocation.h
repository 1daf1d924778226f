#pragma once

#include <string>

// Where the recent-file history of an executable is read and written. A copy in a folder the
// user can write keeps it beside itself, named after the executable with the extension ".ini".
// A copy the user cannot write beside (an installed one) writes it to the same name in
// "vemtra" under the user's state folder, and reads it from there once it exists, from beside
// the executable until then. Every copy of one user thus shares one list.
struct HistoryLocation {
  std::string readFrom;
  std::string writeTo;
};

// Looks at the file system afresh at every call.
HistoryLocation HistoryLocationFor(const std::string& executablePath);
