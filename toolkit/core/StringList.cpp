/*
 * Keeps a list of byte strings and converts it to comma text and back. Writing quotes only the
 * entries that need it; reading builds a new list from quoted and plain entries, each reader
 * moving a shared position to just behind what it took. Delimiters are looked for character by
 * character in the code page, so a byte inside a double-byte character is not taken for one.
 */
#include "toolkit/core/StringList.h"

#include <stdexcept>
#include <utility>

#include "platform/CodePage.h"

namespace toolkit {
namespace {

// A NUL byte is not a blank, so it neither separates entries nor calls for quotes.
bool IsBlank(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

bool NeedsQuotes(std::string_view item) noexcept {
  for (std::size_t pos = 0; pos < item.size(); pos += platform::CharacterBytesAt(item, pos)) {
    if (platform::CharacterBytesAt(item, pos) == 1 &&
        (IsBlank(item[pos]) || item[pos] == '"' || item[pos] == ',')) {
      return true;
    }
  }
  return false;
}

// Doubles inner quotation marks, the form ReadQuoted undoes: a"b is written as "a""b".
void AppendQuoted(std::string& out, std::string_view item) {
  out += '"';
  for (std::size_t pos = 0; pos < item.size();) {
    const std::size_t length = platform::CharacterBytesAt(item, pos);
    if (length == 1 && item[pos] == '"') out += '"';
    out.append(item.data() + pos, length);
    pos += length;
  }
  out += '"';
}

void SkipBlanks(std::string_view text, std::size_t& pos) noexcept {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

// Reads the quoted entry that starts at `pos` and moves behind its closing quotation mark.
// Without one, the entry runs to the end of the text.
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
  std::string item;
  ++pos;
  while (pos < text.size()) {
    const std::size_t length = platform::CharacterBytesAt(text, pos);
    if (length == 1 && text[pos] == '"') {
      // A doubled mark is one mark of the entry; a single one closes it. From "a""b",c this reads
      // a"b and leaves `pos` at the comma.
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        item += '"';
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    item.append(text.data() + pos, length);
    pos += length;
  }
  return item;
}

// Stops in front of a blank or comma without taking it. At a comma it returns an empty entry and
// does not move; SetCommaText then steps over the comma, so its loop still advances. A quotation
// mark after the first character is ordinary text.
std::string ReadPlain(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size()) {
    const std::size_t length = platform::CharacterBytesAt(text, pos);
    if (length == 1 && (IsBlank(text[pos]) || text[pos] == ',')) break;
    pos += length;
  }
  return std::string(text.substr(start, pos - start));
}

}  // namespace

void TStringList::Add(std::string item) { items_.push_back(std::move(item)); }

void TStringList::Insert(std::size_t index, std::string item) {
  // An index equal to the count is allowed and appends; Delete refuses it, as no entry stands
  // there.
  if (index > items_.size()) throw std::out_of_range("string list index out of bounds");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void TStringList::Delete(std::size_t index) {
  if (index >= items_.size()) throw std::out_of_range("string list index out of bounds");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TStringList::Clear() noexcept { items_.clear(); }

// Entries are written as they are, so one that holds CR LF itself looks like two.
std::string TStringList::Text() const {
  std::string text;
  for (const std::string& item : items_) {
    text += item;
    text += "\r\n";
  }
  return text;
}

std::string TStringList::CommaText() const {
  // Written as nothing, one empty entry would read back as no entry at all.
  if (items_.size() == 1 && items_.front().empty()) return "\"\"";
  std::string text;
  // Among several entries an empty one needs no quotes, since the commas mark its place: a, empty,
  // b gives a,,b.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += ',';
    if (NeedsQuotes(items_[i])) {
      AppendQuoted(text, items_[i]);
    } else {
      text += items_[i];
    }
  }
  return text;
}

void TStringList::SetCommaText(std::string_view text) {
  // Collected apart from the list, so `text` may view one of its own entries, and an exception
  // while reading leaves the old list whole.
  std::vector<std::string> items;
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  while (pos < text.size()) {
    // Blanks separate entries just as commas do: a b,"c d", gives a, b, c d and an empty entry for
    // the comma at the end.
    items.push_back(text[pos] == '"' ? ReadQuoted(text, pos) : ReadPlain(text, pos));
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == ',') {
      // A comma that ends the text closes one more, empty, entry.
      if (pos + 1 == text.size()) items.emplace_back();
      ++pos;
      SkipBlanks(text, pos);
    }
  }
  items_ = std::move(items);
}

}  // namespace toolkit
