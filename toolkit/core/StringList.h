#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// An ordered list of byte strings, unsorted, duplicates allowed, with the comma text form that
// settings files store lists in.
class TStringList {
 public:
  std::size_t Count() const noexcept { return items_.size(); }
  const std::string& operator[](std::size_t index) const { return items_.at(index); }

  void Add(std::string item);
  void Insert(std::size_t index, std::string item);
  void Delete(std::size_t index);
  void Clear() noexcept;

  // Every entry followed by CR LF.
  std::string Text() const;

  // Entries joined by commas; an entry holding a byte 1-32, a quotation mark or a comma is
  // quoted with inner quotation marks doubled; a single empty entry is "".
  std::string CommaText() const;

  // Replaces the list with the entries of a comma text. A quoted entry without its closing
  // quotation mark runs to the end of the text.
  void SetCommaText(std::string_view text);

  const std::vector<std::string>& Items() const noexcept { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace toolkit
