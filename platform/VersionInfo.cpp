/*
 * Finds values in a tree of length-prefixed nodes. The size query and the block read each look the
 * section up in the file and share one check of its size; the value query works on the filled
 * buffer alone. It parses the root, then goes down one node for each name in the path, reading a
 * child only within its parent's range. Binary values are pointed at in place, while text is
 * converted and handed to the buffer to keep.
 */
#include "platform/VersionInfo.h"

#include <optional>

#include "platform/CodePage.h"
#include "platform/ElfSection.h"

namespace platform {
namespace {

constexpr std::size_t kHeaderSize = 6;  // wLength, wValueLength, wType

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays. The offsets passed in count from the
// start of the block, not of the node.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// One node of a version block, checked to lie inside its parent.
struct Node {
  std::size_t begin = 0;
  std::size_t end = 0;  // begin + wLength
  std::size_t keyBegin = 0;
  std::size_t keyUnits = 0;  // without the NUL
  std::size_t valueBegin = 0;
  std::size_t valueBytes = 0;  // cut to the node's end
  std::uint16_t valueLength = 0;
  bool text = false;
  std::size_t childrenBegin = 0;
};

class BlockReader {
 public:
  BlockReader(const std::byte* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  char16_t Unit(std::size_t at) const {
    return static_cast<char16_t>(std::to_integer<unsigned>(bytes_[at]) |
                                 std::to_integer<unsigned>(bytes_[at + 1]) << 8);
  }

  // The node at `at`, which must end by `limit`; nullopt when its length or key does not fit.
  std::optional<Node> NodeAt(std::size_t at, std::size_t limit) const {
    // `at > limit` has to be tested before the subtraction, which would otherwise wrap to a huge
    // unsigned number and let the header check pass.
    if (limit > size_ || at > limit || limit - at < kHeaderSize) return std::nullopt;
    Node node;
    node.begin = at;
    const std::size_t length = Unit(at);
    // The lower bound also keeps Child moving: a node of length 0 would leave it at the same
    // offset for ever.
    if (length < kHeaderSize || length > limit - at) return std::nullopt;
    node.end = at + length;
    node.valueLength = Unit(at + 2);
    node.text = Unit(at + 4) == 1;
    node.keyBegin = at + kHeaderSize;
    std::size_t pos = node.keyBegin;
    while (true) {
      if (node.end - pos < 2) return std::nullopt;  // the key's NUL lies outside the node
      if (Unit(pos) == u'\0') break;
      pos += 2;
    }
    node.keyUnits = (pos - node.keyBegin) / 2;
    // The root's key has 15 units, so its NUL lies at 6 + 30 = 36 and its value begins at
    // Align4(38) = 40. The padding may reach past a node that ends with its key, hence the cut to
    // the node's end.
    node.valueBegin = std::min(Align4(pos + 2), node.end);
    // The length field counts UTF-16 units for text but bytes for binary values: 5 stands for ten
    // bytes of text.
    const std::size_t wanted = node.text ? std::size_t{node.valueLength} * 2 : node.valueLength;
    node.valueBytes = std::min(wanted, node.end - node.valueBegin);
    node.childrenBegin = std::min(Align4(node.valueBegin + node.valueBytes), node.end);
    return node;
  }

  // Keys match without regard to the case of ASCII letters.
  bool KeyIs(const Node& node, std::u16string_view name) const {
    if (node.keyUnits != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (Fold(Unit(node.keyBegin + 2 * i)) != Fold(name[i])) return false;
    }
    return true;
  }

  // Goes through the direct children in order and returns the first match. A malformed child ends
  // the search, because its length is needed to find the next one.
  std::optional<Node> Child(const Node& parent, std::u16string_view name) const {
    std::size_t pos = parent.childrenBegin;
    while (parent.end - pos >= kHeaderSize) {
      const auto child = NodeAt(pos, parent.end);
      if (!child) return std::nullopt;
      if (KeyIs(*child, name)) return child;
      pos = Align4(child->end);
      // Padding after the last child can carry `pos` beyond the parent, where the unsigned
      // subtraction in the loop condition would wrap.
      if (pos > parent.end) break;
    }
    return std::nullopt;
  }

  // A text value up to its first NUL.
  std::u16string Text(const Node& node) const {
    std::u16string text;
    for (std::size_t pos = node.valueBegin; pos + 2 <= node.valueBegin + node.valueBytes;
         pos += 2) {
      const char16_t unit = Unit(pos);
      if (unit == u'\0') break;
      text += unit;
    }
    return text;
  }

 private:
  static char16_t Fold(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
  }

  const std::byte* bytes_;
  std::size_t size_;
};

std::optional<ElfSectionExtent> VersionSection(const std::string& fileName) {
  const auto section = FindElfSection(fileName, kVersionInfoSection);
  if (!section || section->size == 0 || section->size > kMaxVersionInfoSize) return std::nullopt;
  return section;
}

}  // namespace

std::uint32_t GetFileVersionInfoSizeA(const std::string& fileName) {
  const auto section = VersionSection(fileName);
  return section ? static_cast<std::uint32_t>(section->size) : 0;
}

bool GetFileVersionInfoA(const std::string& fileName, std::uint32_t /*handle*/,
                         VersionInfoBuffer& buffer) {
  const auto section = VersionSection(fileName);
  if (!section) return false;
  // A buffer smaller than the section receives only its front. The root's length then exceeds the
  // buffer if it spans the section, and queries on it return false.
  const std::uint64_t size = std::min<std::uint64_t>(section->size, buffer.Size());
  return ReadFileRange(fileName, section->offset, size, buffer.Data());
}

bool VerQueryValueA(VersionInfoBuffer& block, std::string_view subBlock, const void** value,
                    std::uint32_t* length) {
  *value = nullptr;
  *length = 0;
  const BlockReader reader(block.Data(), block.Size());
  auto node = reader.NodeAt(0, block.Size());
  if (!node || !reader.KeyIs(*node, u"VS_VERSION_INFO")) return false;

  // Split on the UTF-16 form: a Shift-JIS trail byte can look like a backslash.
  const std::u16string path = AnsiToUtf16(subBlock);
  std::size_t pos = 0;
  while (pos < path.size()) {
    const std::size_t next = std::min(path.find(u'\\', pos), path.size());
    // Empty names are skipped, so "\" alone stays at the root and doubled or trailing backslashes
    // make no difference.
    if (next > pos) {
      node = reader.Child(*node, std::u16string_view(path).substr(pos, next - pos));
      if (!node) return false;
    }
    pos = next + 1;
  }

  if (node->text) {
    // Text without value bytes gives an empty string and leaves *length at 0, without counting the
    // NUL.
    if (node->valueBytes == 0) {
      *value = block.KeepConverted({}).c_str();
      return true;
    }
    const std::string& converted = block.KeepConverted(Utf16ToAnsi(reader.Text(*node)));
    *value = converted.c_str();
    *length = static_cast<std::uint32_t>(converted.size() + 1);
    return true;
  }
  *value = block.Data() + node->valueBegin;
  *length = static_cast<std::uint32_t>(node->valueBytes);
  return true;
}

}  // namespace platform
