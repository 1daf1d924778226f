// The log view's text store under a program of assignments, extensions, splices and edits read from
// the input, in either code page: after every step its bytes, line starts and longest line match
// a plain string read character by character.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/CodePage.h"
#include "toolkit/core/TextStore.h"

namespace {

// Reads the program: each step takes an operation byte, two position bytes and a length byte,
// and that many bytes of text.
class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text() {
    const std::size_t length = std::min<std::size_t>(Byte(), size_ - at_);
    std::string text(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void CheckAgainst(const toolkit::TextStore& store, const std::string& model) {
  FUZZ_CHECK(store.Size() == model.size());
  FUZZ_CHECK(store.Copy(0, store.Size()) == model);
  // Read character by character: under Shift-JIS a lead byte takes the byte after it.
  const bool shiftJis = platform::ActiveCodePage() == platform::kCodePageShiftJis;
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < model.size(); ++i) {
    const auto c = static_cast<unsigned char>(model[i]);
    if (shiftJis && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) &&
        i + 1 < model.size()) {
      ++i;
      continue;
    }
    const bool lf = c == '\n';
    const bool loneCr = c == '\r' && (i + 1 == model.size() || model[i + 1] != '\n');
    if (lf || loneCr) starts.push_back(i + 1);
  }
  FUZZ_CHECK(store.LineCount() == static_cast<int>(starts.size()));
  std::size_t longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int line = static_cast<int>(i);
    const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : model.size();
    FUZZ_CHECK(store.LineStart(line) == starts[i]);
    FUZZ_CHECK(store.LineEndWithBreak(line) == next);
    FUZZ_CHECK(store.LineOf(starts[i]) == line);
    FUZZ_CHECK(store.LineEnd(line) <= next && store.LineEnd(line) >= starts[i]);
    longest = std::max(longest, next - starts[i]);
  }
  FUZZ_CHECK(store.LongestLine() == longest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program(data, size);
  // The first byte chooses the code page: line ends differ under Shift-JIS.
  platform::SetActiveCodePage(program.Byte() % 2 == 0 ? platform::kCodePageUtf8
                                                      : platform::kCodePageShiftJis);
  toolkit::TextStore store;
  std::string model;
  while (!program.Done()) {
    const std::uint8_t operation = program.Byte() % 4;
    const std::size_t a = model.empty() ? 0 : program.Byte() % (model.size() + 1);
    const std::size_t b = model.empty() ? 0 : program.Byte() % (model.size() + 1);
    std::string text = program.Text();
    if (operation == 0) {
      model = text;
      store.Assign(std::move(text));
    } else if (operation == 1) {
      // Keep the first `a` bytes and add the text behind them, as a log that grew does.
      const std::string expected = model.substr(0, a) + text;
      platform::MappedBytes grown(expected);
      platform::MappedBytes spare;
      FUZZ_CHECK(store.TryExtend(grown, a, spare));
      model = expected;
    } else if (operation == 2) {
      // Keep the first `a` bytes and splice the text behind them.
      store.Splice(a, text);
      model = model.substr(0, a) + text;
    } else {
      const std::size_t from = std::min(a, b);
      const std::size_t to = std::max(a, b);
      store.Replace(from, to, text);
      model.replace(from, to - from, text);
    }
    CheckAgainst(store, model);
  }
  return 0;
}
