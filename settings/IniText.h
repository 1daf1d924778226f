#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes of an INI file as lines: "[section]" headers, "key=value" lines, and everything
// else (text before the first section, ";" comments, lines without "=") kept but not read.
// The first of duplicate sections, and the first of duplicate keys within it, is the one that
// counts, both for reading and for writing.
namespace settings {

// Names compare without regard to the case of ASCII letters; both bytes of a double-byte
// character compare as they are.
bool IniNamesEqual(std::string_view a, std::string_view b) noexcept;

// Space, tab, vertical tab and form feed removed from both ends.
std::string_view TrimIniBlanks(std::string_view text) noexcept;

// The position of the first `ch` that is a character of its own, not the second byte of a
// double-byte character; npos when there is none.
std::size_t FindIniChar(std::string_view text, char ch) noexcept;

// False for a name or value that would change the file's lines when written: a line break
// anywhere, "]" in the section, "=" in the key, a key that begins with "[" or ";", or a
// section or key that ends in the first byte of a double-byte character.
bool IsWritableIniEntry(std::string_view section, std::string_view key, std::string_view value);

// The whole value (blanks around it removed) of the key in the section.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// The text with the key set to the value: the value of an existing key line is replaced in
// place, a new key goes after the last key line of its section, a new section goes at the end
// of the text behind an empty line. New lines use the text's first line break (CR LF when it
// has none). Every other byte stays as it was.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace settings
