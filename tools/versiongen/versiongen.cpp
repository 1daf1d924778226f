// Turns a version description into a version block: the binary layout of a version resource,
// a VS_VERSIONINFO root node with the fixed file info, a StringFileInfo node with one string
// table per [Strings LLLLCCCC] section and a VarFileInfo node with the Translation table.
//
//   versiongen <description> <block>
//
// The description is UTF-8 text in INI form:
//
//   [Version]
//   Number = 1.0.0.0             fixed file and product version numbers
//   Translation = 041103A4       translation table entries, in order; empty: no VarFileInfo
//   [Strings 041103A4]
//   ProductName = MIRO FEN Vemtra
//   FileVersion = ${Number}      ${Name} gives an earlier value of the section or of [Version]
//
// Lines starting with ';' or '#' are comments. Values are trimmed of spaces and tabs around
// them; the escapes \s (space), \t, \r, \n, \0 and \\ write what the trimming would lose.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Strings stay in a vector, not a map, because their order in the description is the order of the
// nodes in the block. A repeated name is kept and gives two nodes.
struct StringTable {
  std::string name;  // eight hexadecimal digits: language, then code page
  std::vector<std::pair<std::string, std::string>> strings;
};

// In `version` a repeated name replaces the earlier value. In `tables` each [Strings ...] header
// adds an entry, even when its name has been used before.
struct Description {
  std::map<std::string, std::string> version;
  std::vector<StringTable> tables;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// The CR is trimmed too: the description is read in binary mode, so a CR LF line still carries its
// CR here. Text of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Works on a value already trimmed, so a blank written as an escape survives: `a\s` becomes "a"
// and a space. Any escape outside the list fails instead of passing through.
std::string Unescape(const std::string& text, const std::string& where) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) Fail(where, "a lone backslash ends the value");
    switch (text[i]) {
      case 's':
        out += ' ';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case '0':
        // Appended as a single char, so the NUL becomes part of the string and does not end it.
        out += '\0';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        Fail(where, std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

// ${Name} refers to an earlier value of the same section or of [Version].
std::string Substitute(const std::string& text,
                       const std::vector<std::pair<std::string, std::string>>& earlier,
                       const std::map<std::string, std::string>& version,
                       const std::string& where) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const auto open = text.find("${", pos);
    if (open == std::string::npos) break;
    const auto close = text.find('}', open);
    if (close == std::string::npos) Fail(where, "unclosed ${");
    out += text.substr(pos, open - pos);
    const std::string name = text.substr(open + 2, close - open - 2);
    const std::string* value = nullptr;
    // The search runs on after a hit, so the last of several equal names wins, as it does in
    // [Version]. The section is asked first and hides a [Version] value of the same name.
    for (const auto& [key, v] : earlier) {
      if (key == name) value = &v;
    }
    if (value == nullptr) {
      const auto it = version.find(name);
      if (it != version.end()) value = &it->second;
    }
    if (value == nullptr) Fail(where, "unknown name ${" + name + "}");
    out += *value;
    pos = close + 1;
  }
  return out + text.substr(pos);
}

// An empty string passes, so callers check the length first.
bool IsHex(const std::string& text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Reads line by line and stops at the first error, reported as path:line. References are resolved
// while reading, so a value can only use names that stand above it.
Description ReadDescription(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be read");
  Description description;
  std::string line;
  std::string section;
  int number = 0;
  while (std::getline(in, line)) {
    const std::string where = path + ":" + std::to_string(++number);
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') Fail(where, "unclosed section name");
      section = Trim(trimmed.substr(1, trimmed.size() - 2));
      if (section.rfind("Strings ", 0) == 0) {
        const std::string name = Trim(section.substr(8));
        if (name.size() != 8 || !IsHex(name))
          Fail(where, "a string table is named by 8 hex digits");
        // Added as soon as the header is read, so that the entries below it find their table at
        // the back of the list.
        description.tables.push_back({name, {}});
      } else if (section != "Version") {
        Fail(where, "unknown section [" + section + "]");
      }
      continue;
    }
    const auto equals = trimmed.find('=');
    // An entry above the first section header fails here as well, so the code below always has a
    // section.
    if (equals == std::string::npos || section.empty()) Fail(where, "expected Name = Value");
    const std::string name = Trim(trimmed.substr(0, equals));
    const std::string raw = Unescape(Trim(trimmed.substr(equals + 1)), where);
    if (section == "Version") {
      // The right side is evaluated before the name is entered in the map. A value that refers to
      // its own name therefore gets the previous value, or fails when there is none.
      description.version[name] = Substitute(raw, {}, description.version, where);
    } else {
      // A section that is neither empty nor Version has passed the header check, so at least one
      // table exists.
      auto& strings = description.tables.back().strings;
      strings.emplace_back(name, Substitute(raw, strings, description.version, where));
    }
  }
  return description;
}

// Decodes UTF-8 by hand and throws on a stray continuation byte, a cut sequence or a lead byte
// from 0xF8 up. For E3 81 82 the lead gives 3, then 0xC1, then the single unit 0x3042.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if ((lead >= 0x80 && lead < 0xC0) || lead >= 0xF8 || i + extra >= utf8.size()) {
      throw std::runtime_error("the description is not valid UTF-8");
    }
    // The shift leaves the payload bits of the lead byte: mask 0x1F for one following byte, 0x0F
    // for two, 0x07 for three.
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw std::runtime_error("the description is not valid UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    i += extra + 1;
    if (code >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper ten bits
      // give 0xD83D and lower ten 0xDE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

// One node: wLength, wValueLength, wType, the key in UTF-16 with its NUL, padding to 32 bits,
// the value, padding to 32 bits, the children. wLength leaves out the padding after the last
// child; the parent pads before the next sibling.
class Node {
 public:
  Node(const std::string& key, bool text) : key_(Utf16(key)), text_(text) {}

  // The length is passed by the caller because its unit depends on the kind of value: bytes here,
  // UTF-16 units in SetTextValue.
  void SetBinaryValue(std::vector<std::uint8_t> bytes, std::uint16_t valueLength) {
    value_ = std::move(bytes);
    valueLength_ = valueLength;
  }
  void SetTextValue(const std::string& utf8) {
    const std::u16string text = Utf16(utf8) + u'\0';
    value_.clear();
    for (char16_t unit : text) {
      value_.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      value_.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    valueLength_ = static_cast<std::uint16_t>(text.size());
  }
  // The reference points into the vector, so the next Add on the same node may invalidate it.
  // Finish a child before adding its sibling, as Block does.
  Node& Add(Node child) { return children_.emplace_back(std::move(child)); }

  // Builds the node depth first. Six bytes are set aside for the header and filled in last, when
  // the length is known. A child pads relative to its own start, which stays right in the parent
  // because the parent pads to 4 bytes before inserting it.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(6);
    for (char16_t unit : key_ + u'\0') {
      out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    // For VS_VERSION_INFO the header and key take 6 + 32 = 38 bytes, so two zeros follow and the
    // value starts at 40.
    Pad(out);
    out.insert(out.end(), value_.begin(), value_.end());
    for (const Node& child : children_) {
      Pad(out);
      const auto bytes = child.Bytes();
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Must come before the cast below, which would otherwise cut the length to 16 bits.
    if (out.size() > 0xFFFF) throw std::runtime_error("the version block outgrows 64 KiB");
    Put16(out, 0, static_cast<std::uint16_t>(out.size()));
    Put16(out, 2, valueLength_);
    Put16(out, 4, text_ ? 1 : 0);
    return out;
  }

  // Overwrites two bytes that must already exist, low byte first.
  static void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  static void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(value >> shift));
  }

 private:
  static void Pad(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
  }

  std::u16string key_;
  bool text_;
  std::vector<std::uint8_t> value_;
  // Stays 0 for nodes that only hold children, such as StringFileInfo and the string tables.
  std::uint16_t valueLength_ = 0;
  std::vector<Node> children_;
};

std::vector<std::uint8_t> FixedFileInfo(const std::string& number) {
  unsigned parts[4] = {0, 0, 0, 0};
  char tail = 0;
  if (std::sscanf(number.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4) {
    throw std::runtime_error("Number must be four numbers with dots: " + number);
  }
  for (unsigned part : parts) {
    if (part > 0xFFFF) throw std::runtime_error("a part of Number exceeds 65535: " + number);
  }
  const std::uint32_t ms = parts[0] << 16 | parts[1];
  const std::uint32_t ls = parts[2] << 16 | parts[3];
  std::vector<std::uint8_t> out;
  Node::Append32(out, 0xFEEF04BD);  // dwSignature
  Node::Append32(out, 0x00010000);  // dwStrucVersion
  Node::Append32(out, ms);          // dwFileVersionMS
  Node::Append32(out, ls);          // dwFileVersionLS
  Node::Append32(out, ms);          // dwProductVersionMS
  Node::Append32(out, ls);          // dwProductVersionLS
  Node::Append32(out, 0x3F);        // dwFileFlagsMask
  Node::Append32(out, 0);           // dwFileFlags
  Node::Append32(out, 0);           // dwFileOS: unknown
  Node::Append32(out, 1);           // dwFileType: application
  Node::Append32(out, 0);           // dwFileSubtype
  Node::Append32(out, 0);           // dwFileDateMS
  Node::Append32(out, 0);           // dwFileDateLS
  return out;
}

// Assembles the tree from the root down and turns it into bytes once, at the end. Number is
// required, while string tables and translations are left out when there are none.
std::vector<std::uint8_t> Block(const Description& description) {
  const auto number = description.version.find("Number");
  if (number == description.version.end()) throw std::runtime_error("[Version] needs a Number");
  Node root("VS_VERSION_INFO", false);
  auto fixed = FixedFileInfo(number->second);
  // Taken before the move below, which gives the bytes away.
  const auto fixedSize = static_cast<std::uint16_t>(fixed.size());
  root.SetBinaryValue(std::move(fixed), fixedSize);

  if (!description.tables.empty()) {
    Node& stringFileInfo = root.Add(Node("StringFileInfo", true));
    for (const StringTable& table : description.tables) {
      Node& tableNode = stringFileInfo.Add(Node(table.name, true));
      for (const auto& [key, value] : table.strings) {
        Node string(key, true);
        string.SetTextValue(value);
        tableNode.Add(std::move(string));
      }
    }
  }

  const auto translation = description.version.find("Translation");
  // A missing Translation and an empty one both yield no entries. Several entries are separated by
  // white space.
  std::istringstream entries(translation == description.version.end() ? "" : translation->second);
  std::vector<std::uint8_t> table;
  for (std::string entry; entries >> entry;) {
    if (entry.size() != 8 || !IsHex(entry)) {
      throw std::runtime_error("a translation is 8 hex digits: " + entry);
    }
    const auto language = static_cast<std::uint32_t>(std::stoul(entry.substr(0, 4), nullptr, 16));
    const auto codePage = static_cast<std::uint32_t>(std::stoul(entry.substr(4), nullptr, 16));
    // The language goes into the low half, so it comes first in the bytes: 041103A4 becomes
    // 0x03A40411, stored as 11 04 A4 03.
    Node::Append32(table, codePage << 16 | language);
  }
  if (!table.empty()) {
    Node& varFileInfo = root.Add(Node("VarFileInfo", true));
    Node var("Translation", false);
    const auto size = static_cast<std::uint16_t>(table.size());
    var.SetBinaryValue(std::move(table), size);
    varFileInfo.Add(std::move(var));
  }
  return root.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: versiongen <description> <block>\n";
    return 2;
  }
  try {
    // The whole block is built before the output is opened, so an error in the description is
    // found before anything is written.
    const auto block = Block(ReadDescription(argv[1]));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
    // Closing flushes what is still buffered, so a write error may show only now; the check has to
    // follow it.
    out.close();
    if (!out) throw std::runtime_error(std::string(argv[2]) + ": cannot be written");
  } catch (const std::exception& error) {
    std::cerr << "versiongen: " << error.what() << '\n';
    // Runs after any failure, so neither a partial block nor one from an earlier run is left under
    // that name.
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
