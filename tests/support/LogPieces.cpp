/*
 * Builds the list of byte strings that random growth draws from; the code page picks the multibyte
 * set, and anything but Shift-JIS gets UTF-8 bytes.
 */
#include "tests/support/LogPieces.h"

#include "platform/CodePage.h"

namespace testing_support {

std::vector<std::string> LogPieces(unsigned codePage) {
  std::vector<std::string> pieces = {
      "line of a log with some words",
      "\r\n",
      "\n",
      "\r",
      "\n\r",
      " \t ",
      std::string(1, '\0'),
      std::string(300, 'w'),
      "x",
      "\x01\x1f",
  };
  if (codePage == platform::kCodePageShiftJis) {
    // Separate halves can meet: \x83 drawn just before \x65 joins into a whole character.
    pieces.insert(pieces.end(),
                  {"\x83\x65\x83\x58\x83\x67", "\x83", "\x65", "\x82\xa0\r", "\x83\n", "\x81"});
  } else {
    pieces.insert(pieces.end(), {"\xE3\x83\x86\xE3\x82\xB9", "\xE3", "\x83", "\x86", "\xC3", "\xA9",
                                 "\xF0\x9F\x98\x80", "\xFF"});
  }
  return pieces;
}

}  // namespace testing_support
