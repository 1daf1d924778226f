#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// Finds a byte pattern in a block of bytes at memchr speed: the pattern's first and last bytes
// are compared with 32 positions at a time, and only where both agree is the rest compared.
// ASCII letters of the pattern may match either case.
class PlainScan {
 public:
  // `foldAscii`: ASCII letters match in either case. `shiftJis`: the pattern's second bytes of
  // double-byte characters are never folded, even where they look like letters.
  PlainScan(std::string_view pattern, bool foldAscii, bool shiftJis);

  std::size_t Length() const noexcept { return value_.size(); }

  // The first position p in [from, to) at which the whole pattern lies within `data`, or npos.
  std::size_t Find(std::string_view data, std::size_t from, std::size_t to) const noexcept;

  // Whether the pattern lies at `pos` (which leaves room for it).
  bool MatchesAt(const char* at) const noexcept;

  static constexpr std::size_t npos = std::string_view::npos;

 private:
  // A byte b matches pattern byte i when (b | mask_[i]) == value_[i].
  std::string value_;
  std::string mask_;
  bool folded_ = false;
};

}  // namespace toolkit
