#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// A compiled regular expression over UTF-8 text: lines end at CR, LF or CR LF, ^ and $ match at
// every line's start and end, an empty match never counts, and bytes that are not UTF-8 are
// skipped over rather than refused. Matching is thread-safe.
class RegexPattern {
 public:
  // `utf8` is the pattern's own text.
  RegexPattern(std::string_view utf8, bool caseless);
  ~RegexPattern();
  RegexPattern(const RegexPattern&) = delete;
  RegexPattern& operator=(const RegexPattern&) = delete;

  bool Valid() const noexcept { return code_ != nullptr; }
  // The engine's own words for a pattern it refused, with the offset it stopped at.
  const std::string& Error() const noexcept { return error_; }

  struct Span {
    std::size_t from;
    std::size_t to;
  };
  // The first match in `subject` that starts in [from, to). `atLineStart`: the subject begins a
  // line; `atLineEnd`: it ends one (else ^ and $ do not match at its edges).
  std::optional<Span> Find(std::string_view subject, std::size_t from, std::size_t to,
                           bool atLineStart, bool atLineEnd) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
  std::string error_;
};

}  // namespace toolkit
