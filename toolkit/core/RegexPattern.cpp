/*
 * Wraps a PCRE2 pattern: the constructor compiles it once and leaves either the code or an error
 * text, and Find runs it over a subject and returns the span of the overall match. Matching only
 * reads the compiled code and writes its results to match data owned by the calling thread, which
 * is what lets threads share one pattern.
 */
#include "toolkit/core/RegexPattern.h"

// Has to stand before the include: it makes the unsuffixed PCRE2 names mean the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace toolkit {
namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

// One overall match is all a search reads; each thread keeps its own.
pcre2_match_data* ThreadMatchData() {
  // Created at a thread's first search, reused by every pattern on that thread, and freed when the
  // thread ends. The next search overwrites it, so Find copies the offsets out.
  thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create(1, nullptr));
  return data.get();
}

struct ContextDeleter {
  void operator()(pcre2_compile_context* context) const noexcept {
    pcre2_compile_context_free(context);
  }
};

}  // namespace

struct RegexPattern::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

RegexPattern::RegexPattern(std::string_view utf8, bool caseless) {
  std::unique_ptr<pcre2_compile_context, ContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  // Set here because the defaults depend on how the library was built; the second call limits \R
  // to the same breaks.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  pcre2_set_bsr(context.get(), PCRE2_BSR_ANYCRLF);
  // \C would match half a character.
  std::uint32_t options =
      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (caseless) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options,
                                   &errorCode, &errorOffset, context.get());
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    error_ = reinterpret_cast<const char*>(message);
    error_ += " at offset " + std::to_string(errorOffset);
    return;
  }
  code_ = std::make_unique<Code>();
  code_->code = code;
  // Without a JIT the interpreter still matches, only slower.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
}

// Defined here, where Code is complete, as the unique_ptr needs that to delete it.
RegexPattern::~RegexPattern() = default;

std::optional<RegexPattern::Span> RegexPattern::Find(std::string_view subject, std::size_t from,
                                                     std::size_t to, bool atLineStart,
                                                     bool atLineEnd) const {
  if (!code_ || from >= to || from > subject.size()) return std::nullopt;
  // With this, `a*` finds nothing in "bbb" but 1 to 3 in "baa".
  std::uint32_t options = PCRE2_NOTEMPTY;
  if (!atLineStart) options |= PCRE2_NOTBOL;
  if (!atLineEnd) options |= PCRE2_NOTEOL;
  pcre2_match_data* data = ThreadMatchData();
  if (data == nullptr) return std::nullopt;
  // The whole subject is passed with `from` as an offset, so look-behinds see the bytes in front,
  // and a match may end beyond `to`.
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), from, options, data, nullptr);
  // Zero is not a failure: it says that groups did not fit in the single pair, which still holds
  // the overall match. No match and engine errors are both negative.
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  // The engine knows no upper bound for the start, so a match starting at or after `to` is dropped
  // here. \K inside an assertion can put the start behind the end, which makes no span.
  if (ovector[0] >= to || ovector[1] < ovector[0]) return std::nullopt;
  return Span{ovector[0], ovector[1]};
}

}  // namespace toolkit
