#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/TextPieces.h"

namespace toolkit {

class PlainScan;
class RegexPattern;

struct FindOptions {
  bool matchCase = false;
  bool wholeWords = false;
  bool regularExpression = false;
};

struct FindMatch {
  std::size_t from = 0;
  std::size_t to = 0;
  bool operator==(const FindMatch&) const = default;
};

// A text prepared for searching: its pieces, and a copy of the bytes around each seam between
// them, so that a match may cross a seam without the text being joined.
class SearchText {
 public:
  explicit SearchText(TextPieces pieces);
  // The blocks point into the object's own copies of the seams.
  SearchText(const SearchText&) = delete;
  SearchText& operator=(const SearchText&) = delete;

  std::size_t Size() const noexcept { return pieces_.Size(); }
  const TextPieces& Pieces() const noexcept { return pieces_; }

  // A block of bytes read in place: matches starting in [ownFrom, ownTo) are searched in it.
  struct Block {
    std::string_view bytes;
    std::size_t base;  // position of bytes[0]
    std::size_t ownFrom;
    std::size_t ownTo;
  };
  const std::vector<Block>& Blocks() const noexcept { return blocks_; }

  // How far a match may reach across the seam.
  static constexpr std::size_t kSeamReach = 64 * 1024;

 private:
  TextPieces pieces_;
  // A deque: its strings stay where they are while more are added.
  std::deque<std::string> seams_;
  std::vector<Block> blocks_;
};

// Finds a pattern in a text held as bytes in the active code page. A match starts on a
// character's start, never on a Shift-JIS second byte; it spans no line break unless the pattern
// names one (\n, \r, \R, \v or the break itself). Plain text folds ASCII case, and in UTF-8 also
// the simple case folding of Unicode. Whole words have no letter, mark, digit or underscore on
// either side. Regular expressions are the engine's (Perl syntax); under Shift-JIS only the bytes
// searched are decoded for it. The finder is immutable once made and may be used from several
// threads.
class TextFinder {
 public:
  enum class Fault { None, EmptyPattern, NulInPattern, NotText, BadExpression };

  TextFinder(std::string_view pattern, FindOptions options);
  ~TextFinder();
  TextFinder(const TextFinder&) = delete;
  TextFinder& operator=(const TextFinder&) = delete;

  Fault Problem() const noexcept { return fault_; }
  // The engine's words for a bad expression.
  const std::string& ProblemDetail() const noexcept { return detail_; }
  bool Usable() const noexcept { return fault_ == Fault::None; }

  // The first match starting in [from, to).
  std::optional<FindMatch> First(const SearchText& text, std::size_t from, std::size_t to) const;
  // The last match starting in [from, to).
  std::optional<FindMatch> Last(const SearchText& text, std::size_t from, std::size_t to) const;
  // The matches starting in [from, to), each searched from the end of the one before; at most
  // `limit` of them.
  std::vector<FindMatch> All(const SearchText& text, std::size_t from, std::size_t to,
                             std::size_t limit) const;

  // Counts the matches as All does. Every kCountStep bytes it calls `progress` with where it
  // stands and the count so far (where it stands: no match starts before it uncounted, and the
  // next is searched from there), and gives up when `cancel` is set.
  static constexpr std::size_t kCountStep = 1024 * 1024;
  struct CountResult {
    std::size_t count = 0;
    std::size_t resumeAt = 0;
    bool cancelled = false;
  };
  CountResult Count(const SearchText& text, std::size_t from, std::size_t to,
                    std::size_t countBefore, const std::atomic<bool>* cancel,
                    const std::function<void(std::size_t at, std::size_t count)>& progress) const;

 private:
  std::optional<FindMatch> FirstInBlock(const SearchText& text, const SearchText::Block& block,
                                        std::size_t from, std::size_t to) const;
  std::optional<FindMatch> PlainInBlock(const SearchText& text, const SearchText::Block& block,
                                        std::size_t from, std::size_t to) const;
  std::optional<FindMatch> RegexInBytes(std::string_view bytes, std::size_t base, std::size_t from,
                                        std::size_t to, bool lineStart, bool endsText) const;
  std::optional<FindMatch> RegexDecoded(const SearchText& text, const SearchText::Block& block,
                                        std::size_t from, std::size_t to) const;
  bool AcceptPlain(const TextPieces& text, std::size_t from, std::size_t to) const;

  FindOptions options_;
  Fault fault_ = Fault::None;
  std::string detail_;
  bool shiftJis_ = false;
  bool breaksAllowed_ = false;
  std::unique_ptr<PlainScan> plain_;
  std::unique_ptr<RegexPattern> regex_;
};

}  // namespace toolkit
