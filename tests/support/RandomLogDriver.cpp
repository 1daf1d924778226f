/*
 * Drives a view under test through a random but seeded mix of file changes and user steps, and
 * stops at the first difference. RunRandomDriver holds the loop: a step lets LogWriter change the
 * followed file and reloads it, reloads it unchanged, or applies a user step from MakeUserStep,
 * and then calls Compare. After a file change the expected text is worked out by ExpectedViewText
 * and WithEndMarker from LogWriter's copy of the bytes, not from the view. One generator feeds
 * both the writer and the user steps, so adding or moving a draw changes what a seed stands for.
 */
#include "tests/support/RandomLogDriver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CodePage.h"
#include "tests/support/LogPieces.h"

namespace testing_support {

namespace {

constexpr std::size_t kBigLog = 1024 * 1024;

// Bytes 0xA0 to 0xDF lie between the two ranges and stand alone: 0xB1 takes no second byte.
bool IsShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Characters written in two parts: the first write ends inside them.
std::vector<std::pair<std::string, std::string>> SplitCharacters(unsigned codePage) {
  if (codePage == platform::kCodePageShiftJis) {
    return {{"\x83", "\x65"}, {"\x82", "\xa0\r\n"}, {"a\x83", "\r\n"}, {"\r", "\n"}, {"\r", "\0z"}};
  }
  return {{"\xE3", "\x83\x86"}, {"\xE3\x83", "\x86"}, {"\xF0\x9F", "\x98\x80"},
          {"\xC3", "\xA9"},     {"\r", "\n"},         {"\r", std::string("\0z", 2)}};
}

// Text a user types or an input method commits, one character of each width.
std::vector<QString> TypedCharacters(unsigned codePage) {
  if (codePage == platform::kCodePageShiftJis) {
    return {QStringLiteral("a"), QString(QChar(0xFF71)), QStringLiteral("\u3042"),
            QStringLiteral("\u4E9C"), QStringLiteral("x\u3042y")};
  }
  return {QStringLiteral("a"), QStringLiteral("\u00E9"), QStringLiteral("\u3042"),
          QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("x\u00E9y")};
}

// The followed file as a writer changes it.
class LogWriter {
 public:
  LogWriter(std::string path, unsigned codePage, std::mt19937& random)
      : path_(std::move(path)),
        codePage_(codePage),
        random_(random),
        pieces_(LogPieces(codePage)),
        splits_(SplitCharacters(codePage)) {
    std::filesystem::remove(path_);
    WriteFile(path_, content_);
  }

  const std::string& Content() const { return content_; }

  // What forced changes a run still needs.
  enum Change { kAny, kBorderSplit, kNulLater, kRotate, kBig, kEndInHalf };

  // Changes the copy in `content_`, then writes it out whole, and returns a name for the change. A
  // draw below 30 picks the branch, and a forced change sets the number its branch tests for.
  // Plain growth first appends `rest_`, which completes a character the last write left in half.
  std::string Make(Change forced, DriverCoverage& coverage) {
    std::size_t action = Below(30);
    if (forced == kBorderSplit) action = 20;
    if (forced == kNulLater) action = 18;
    if (forced == kRotate) action = 17;
    if (forced == kBig) action = 29;
    if (forced == kEndInHalf) action = 12;
    // A big log is cut down soon after.
    if (forced == kAny && content_.size() > kBigLog && Below(2) == 0) action = 15;
    std::string note;
    if (action < 12) {
      content_ += std::exchange(rest_, {});
      const std::size_t count = 1 + Below(8);
      for (std::size_t i = 0; i < count; ++i) content_ += pieces_[Below(pieces_.size())];
      note = "grow";
    } else if (action < 14) {
      content_ += std::exchange(rest_, {});
      // A half written at the end is shown only behind no NUL.
      if (forced == kEndInHalf) {
        // Runs after `rest_` is appended, because that rest can itself hold a NUL.
        for (char& c : content_) c = c == '\0' ? 'n' : c;
      }
      const auto& split = splits_[Below(splits_.size())];
      content_ += split.first;
      rest_ = split.second;
      note = "write ends inside a character";
    } else if (action == 14 && !content_.empty()) {
      content_[Below(content_.size())] = pieces_[Below(pieces_.size())].front();
      note = "rewrite";
    } else if (action == 15) {
      // The new size is at most the old one and below 4000: 100 bytes become 0 to 100, and an
      // empty log stays empty.
      content_.resize(Below(std::min<std::size_t>(content_.size() + 1, 4000)));
      rest_.clear();
      note = "truncate";
    } else if (action == 16) {
      content_ += "  \r\n\r\n\t";
      note = "blank tail";
    } else if (action == 17) {
      // The rename replaces an older .1 file; WriteFile below then creates a new file at the path.
      std::filesystem::rename(path_, path_ + ".1");
      content_.clear();
      rest_.clear();
      for (std::size_t i = 0, n = Below(6); i < n; ++i) content_ += pieces_[Below(pieces_.size())];
      ++coverage.rotations;
      note = "rotate";
    } else if (action == 18) {
      content_ += std::exchange(rest_, {});
      // The text behind the NUL makes it a cut before the file's end, which is what `nulCuts`
      // counts.
      content_ += std::string(1, '\0') + pieces_[Below(pieces_.size())] + "\r\nafter";
      note = "NUL written";
    } else if (action < 22) {
      // The next read piece border falls inside a CR LF or a character.
      const std::size_t border = (content_.size() / kReadPieceBytes + 1) * kReadPieceBytes;
      // Padding would come between a half and its rest, so the rest is dropped.
      rest_.clear();
      // The border must lie in what is shown: a NUL in front of it is written over.
      for (char& c : content_) c = c == '\0' ? 'n' : c;
      Pad(border - 1 - (Below(3) == 0 ? 1 : 0));
      const auto& split = splits_[Below(splits_.size())];
      content_ += split.first + split.second + "\r\nbehind the border";
      ++coverage.borderSplits;
      note = "read piece border inside a character";
    } else if (action == 29) {
      Pad(kBigLog + Below(200 * 1024));
      note = "big log";
    } else {
      note = "touched";
    }
    WriteFile(path_, content_);
    return note;
  }

  // A number from 0 to n - 1, or 0 without a draw when n is 0, as n - 1 would wrap.
  std::size_t Below(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  // Lines of plain text up to `size` bytes.
  void Pad(std::size_t size) {
    static const std::string kLine = "padding line of a log, written to reach a size\r\n";
    while (content_.size() + kLine.size() <= size) content_ += kLine;
    // Fills the gap too short for a whole line, so the size is met exactly; content already at or
    // past it stays as it is.
    content_.append(size > content_.size() ? size - content_.size() : 0, 'p');
  }

  std::string path_;
  unsigned codePage_;
  std::mt19937& random_;
  std::vector<std::string> pieces_;
  std::vector<std::pair<std::string, std::string>> splits_;
  std::string content_;
  std::string rest_;  // the rest of a character whose start was written last
};

const std::vector<int>& MoveKeys() {
  static const std::vector<int> keys = {Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Up,
                                        Qt::Key_Down,   Qt::Key_Home,    Qt::Key_End,
                                        Qt::Key_PageUp, Qt::Key_PageDown};
  return keys;
}

// Whether the step edits the text: the undo that may follow takes back exactly that step.
bool Edits(const UserStep& step) {
  if (step.kind == UserStep::kInputMethod) return true;
  if (step.kind != UserStep::kKey) return false;
  // Ctrl+Z is no edit here, so one undo is not followed straight by another.
  if (step.modifiers == Qt::ControlModifier) return step.key == Qt::Key_X || step.key == Qt::Key_V;
  return !step.text.isEmpty() || step.key == Qt::Key_Return || step.key == Qt::Key_Backspace ||
         step.key == Qt::Key_Delete;
}

// Draws one step out of 24 weighted cases, 7 of them cursor moves. `lines` must not be negative;
// someLine gives 0 to `lines`, both included, and columns go up to 39 whatever the line's length,
// so steps also aim outside the text.
UserStep MakeUserStep(std::mt19937& random, unsigned codePage, int lines, bool mayUndo) {
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const auto someLine = [&] {
    return static_cast<int>(below(static_cast<std::size_t>(lines + 1)));
  };
  const std::vector<QString> typed = TypedCharacters(codePage);
  UserStep step;
  const std::size_t action = below(24);
  if (action < 7) {
    step.key = MoveKeys()[below(MoveKeys().size())];
    step.modifiers = (below(2) ? Qt::ShiftModifier : Qt::NoModifier) |
                     (below(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
  } else if (action < 10) {
    step.text = typed[below(typed.size())];
    step.key = step.text == QStringLiteral("a") ? Qt::Key_A : Qt::Key_unknown;
  } else if (action < 13) {
    const int keys[] = {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete};
    step.key = keys[below(3)];
  } else if (action < 15) {
    // Undo takes back the edit just made: the view keeps one step, which undoing again puts
    // back, where the memo keeps a history.
    const int keys[] = {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_A, Qt::Key_Z};
    // Z stands last, so drawing from the first four leaves undo out.
    step.key = keys[below(mayUndo ? 5 : 4)];
    step.modifiers = Qt::ControlModifier;
  } else if (action < 17) {
    step.kind = UserStep::kClick;
    step.line = someLine();
    step.column = static_cast<int>(below(40));
    if (below(3) == 0) step.modifiers = Qt::ShiftModifier;
  } else if (action == 17) {
    step.kind = UserStep::kDrag;
    step.line = someLine();
    step.column = static_cast<int>(below(40));
    step.toLine = someLine();
    step.toColumn = static_cast<int>(below(40));
  } else if (action == 18) {
    step.kind = UserStep::kWheel;
    step.delta = below(2) ? 120 : -120;
  } else if (action == 19) {
    step.kind = UserStep::kInputMethod;
    step.text = typed[below(typed.size())];
  } else if (action < 22) {
    step.kind = UserStep::kSelect;
    step.line = someLine();
    step.column = static_cast<int>(below(40));
    step.toLine = action == 20 ? step.line : someLine();
    step.toColumn = action == 20 ? step.column : static_cast<int>(below(40));
  } else if (action == 22) {
    step.kind = UserStep::kScroll;
    step.line = someLine();
  } else {
    step.kind = UserStep::kFocusElsewhere;
  }
  return step;
}

}  // namespace

std::string ExpectedViewText(std::string_view file, unsigned codePage, bool stripBlanks,
                             bool* leadTookBreak) {
  if (leadTookBreak != nullptr) *leadTookBreak = false;
  file = file.substr(0, file.find('\0'));
  const bool shiftJis = codePage == platform::kCodePageShiftJis;
  std::string text;
  std::size_t i = 0;
  while (i < file.size()) {
    const char c = file[i];
    // A lead byte at the very end has no partner and is copied alone below. With one, both are
    // copied untouched: \x83\n stays two bytes and its LF does not become CR LF.
    if (shiftJis && IsShiftJisLead(static_cast<unsigned char>(c)) && i + 1 < file.size()) {
      text += file.substr(i, 2);
      if ((file[i + 1] == '\r' || file[i + 1] == '\n') && leadTookBreak != nullptr) {
        *leadTookBreak = true;
      }
      i += 2;
    } else if (c == '\r' || c == '\n') {
      text += "\r\n";
      // CR LF is taken as one break, but LF CR as two: \n\r becomes \r\n\r\n.
      i += c == '\r' && i + 1 < file.size() && file[i + 1] == '\n' ? 2 : 1;
    } else {
      text += c;
      ++i;
    }
  }
  if (stripBlanks) {
    // The casts below matter where char is signed: 0xE3 would be negative and pass as a blank.
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= 0x20) ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= 0x20) --to;
    text = text.substr(from, to - from);
  }
  return text;
}

// The marker starts a line of its own, and a break follows it unless one had to be put in front:
// "" gives "[ EOF ]\r\n", "a\r\n" gives "a\r\n[ EOF ]\r\n", and "a" gives "a\r\n[ EOF ]".
std::string WithEndMarker(const std::string& text) {
  const bool endsInBreak = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  return text.empty() || endsInBreak ? text + "[ EOF ]\r\n" : text + "\r\n[ EOF ]";
}

std::string UserStep::Describe() const {
  std::ostringstream out;
  // Indexed by `kind`, so the order must follow UserStep::Kind.
  const char* names[] = {"key",          "click",  "drag",   "wheel",
                         "input method", "select", "scroll", "focus elsewhere"};
  out << names[kind];
  if (kind == kKey) out << " " << std::hex << key << std::dec << " mod " << modifiers.toInt();
  if (!text.isEmpty()) out << " '" << text.toStdString() << "'";
  if (kind == kClick || kind == kDrag || kind == kSelect || kind == kScroll) {
    out << " " << line << ":" << column;
  }
  if (kind == kDrag || kind == kSelect) out << " to " << toLine << ":" << toColumn;
  if (kind == kWheel) out << " " << delta;
  return out.str();
}

// `coverage` is added to, not reset, so what an earlier run counted there is no longer forced in
// this one. The note passed to Compare holds the seed and the step, to find a failing step again.
bool RunRandomDriver(DriverTarget& target, const std::string& path, unsigned codePage,
                     unsigned seed, int steps, DriverCoverage& coverage) {
  std::mt19937 random(seed);
  LogWriter writer(path, codePage, random);
  int policy = kPolicyTop;
  bool lastEdited = false;
  for (int step = 0; step < steps; ++step) {
    // What a run has not gone through by its last third is made to happen.
    LogWriter::Change forced = LogWriter::kAny;
    // With 300 steps forcing starts at step 200, and for a big log at 250. One kind is forced at a
    // time, in this order, and again until its counter moves.
    if (step >= steps * 2 / 3) {
      if (coverage.borderSplits == 0)
        forced = LogWriter::kBorderSplit;
      else if (coverage.nulCuts == 0)
        forced = LogWriter::kNulLater;
      else if (coverage.rotations == 0)
        forced = LogWriter::kRotate;
      else if (coverage.endsInHalf == 0)
        forced = LogWriter::kEndInHalf;
      else if (coverage.bigLogs == 0 && step >= steps * 5 / 6)
        forced = LogWriter::kBig;
    }
    // A forced change skips the draw and goes to the writer. Otherwise 9 of 20 draws change the
    // file, 1 reloads it as it is and 10 are user steps.
    const std::size_t action = forced != LogWriter::kAny ? 0 : writer.Below(20);
    std::string note;
    if (action < 9) {
      note = writer.Make(forced, coverage);
      if (writer.Below(6) == 0) policy = static_cast<int>(writer.Below(3));
      note += ", policy " + std::to_string(policy);
      target.Reload(path, policy);
      // After a reload the user has no edit just made to take back, so the next step may not be an
      // undo.
      lastEdited = false;
      const std::string& file = writer.Content();
      ++coverage.reloads;
      if (target.LastReloadSpliced()) ++coverage.splicedReloads;
      const std::size_t nul = file.find('\0');
      // npos is the largest size_t, so without a NUL this is the file's size.
      const std::size_t shown = std::min(nul, file.size());
      // A load whose shown text reaches the last byte of the first piece reads the next.
      if (file.size() > kReadPieceBytes && shown + 1 >= kReadPieceBytes) {
        ++coverage.pieceBorderLoads;
      }
      if (file.size() > kBigLog) ++coverage.bigLogs;
      if (nul != std::string::npos && nul + 1 < file.size()) ++coverage.nulCuts;
      if (shown > 0) {
        const unsigned char last = static_cast<unsigned char>(file[shown - 1]);
        const bool lead =
            codePage == platform::kCodePageShiftJis ? IsShiftJisLead(last) : last >= 0xC0;
        if (last == '\r' || lead) ++coverage.endsInHalf;
      }
      bool leadTookBreak = false;
      std::string expected =
          ExpectedViewText(file, codePage, policy == kPolicyBottom, &leadTookBreak);
      if (!leadTookBreak) expected = WithEndMarker(expected);
      if (!target.Compare(
              "seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" + note + ")",
              &expected, !leadTookBreak)) {
        return false;
      }
      continue;
    }
    if (action < 10) {
      note = "reload unchanged";
      target.Reload(path, policy);
      lastEdited = false;
      ++coverage.reloads;
    } else {
      const UserStep user = MakeUserStep(random, codePage, target.Lines(), lastEdited);
      lastEdited = Edits(user);
      note = user.Describe();
      target.Apply(user);
      ++coverage.userSteps;
    }
    // The user may have edited the text, so the file no longer tells what it should be, and the
    // widgets are compared without an expected text.
    if (!target.Compare("seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" +
                            note + ", policy " + std::to_string(policy) + ")",
                        nullptr, false)) {
      return false;
    }
  }
  return true;
}

// An empty VEMTRA_SOAK_SEEDS counts as unset. "5-9" gives 5 to 9 and "5" gives 5 alone; text such
// as "abc", or a range that runs backwards, gives no seeds.
std::vector<unsigned> SeedsToRun(const std::vector<unsigned>& fixed, int fresh) {
  std::vector<unsigned> seeds;
  if (const char* range = std::getenv("VEMTRA_SOAK_SEEDS"); range != nullptr && *range != '\0') {
    unsigned first = 0;
    unsigned last = 0;
    if (std::sscanf(range, "%u-%u", &first, &last) == 2) {
      for (unsigned s = first; s <= last; ++s) seeds.push_back(s);
    } else if (std::sscanf(range, "%u", &first) == 1) {
      seeds.push_back(first);
    }
  } else {
    seeds = fixed;
    // VEMTRA_FRESH_SEEDS sets how many: the sanitizer run repeats the fixed seeds alone.
    if (const char* count = std::getenv("VEMTRA_FRESH_SEEDS"); count != nullptr && *count != '\0')
      fresh = std::atoi(count);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937 pick(static_cast<unsigned>(now));
    for (int i = 0; i < fresh; ++i) seeds.push_back(1000 + pick() % 1000000);
  }
  std::printf("seeds:");
  for (unsigned s : seeds) std::printf(" %u", s);
  std::printf("\n");
  // Flushed so that the seeds are in the output even when the run crashes.
  std::fflush(stdout);
  return seeds;
}

}  // namespace testing_support
