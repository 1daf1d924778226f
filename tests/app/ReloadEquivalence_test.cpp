// Reloads that rewrite only the end of the log view must leave the window exactly as a whole
// replacement does. Two windows follow the same file, one of them with end rewriting switched
// off, through random sequences of file changes, user edits, caret moves and policy changes.
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/LogPieces.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/StatusBar.h"

namespace {

using testing_support::ViewerTest;

// Everything of the window that a reload can change and a user can see.
struct ViewState {
  std::string text;
  int selStart = 0;
  int selEnd = 0;
  int firstVisibleLine = 0;
  int horizontal = 0;
  int horizontalMaximum = 0;
  int vertical = 0;
  int verticalMaximum = 0;
  std::string focus;
  std::string lastLine;
  std::string lineStatus;
  std::string fileStatus;
  int lineCount = 0;
  int caretLine = 0;

  bool operator==(const ViewState&) const = default;
};

std::string FocusName(T_Vemtra& window) {
  const QWidget* focus = window.focusWidget();
  if (focus == nullptr) return "none";
  if (focus == window.memLog) return "memLog";
  if (focus == window.memNewLn) return "memNewLn";
  if (focus == window.bbtnRefresh) return "bbtnRefresh";
  return "other";
}

ViewState StateOf(T_Vemtra& window) {
  toolkit::TLogView& memo = *window.memLog;
  return {memo.Text(),
          memo.SelStart(),
          memo.SelEnd(),
          memo.FirstVisibleLine(),
          memo.horizontalScrollBar()->value(),
          memo.horizontalScrollBar()->maximum(),
          memo.verticalScrollBar()->value(),
          memo.verticalScrollBar()->maximum(),
          FocusName(window),
          window.memNewLn->Text(),
          window.StatusBar1->PanelText(0),
          window.StatusBar1->PanelText(1),
          memo.LineCount(),
          window.FCaretLine};
}

std::string Describe(const ViewState& s) {
  std::ostringstream out;
  out << "sel " << s.selStart << ".." << s.selEnd << " first " << s.firstVisibleLine << " h "
      << s.horizontal << "/" << s.horizontalMaximum << " v " << s.vertical << "/"
      << s.verticalMaximum << " focus " << s.focus << " lines " << s.lineCount << " caretLine "
      << s.caretLine << " status '" << s.lineStatus << "' last '" << s.lastLine << "' text "
      << s.text.size() << " bytes";
  return out.str();
}

// Characters written in two parts: the first write ends inside the character.
std::vector<std::pair<std::string, std::string>> SplitCharacters(unsigned codePage) {
  if (codePage == platform::kCodePageShiftJis) {
    return {{"\x83", "\x65"}, {"\x82", "\xa0\r\n"}, {"a\x83", "\r\n"}, {"\r", "\n"}};
  }
  return {{"\xE3", "\x83\x86"},
          {"\xE3\x83", "\x86"},
          {"\xF0\x9F", "\x98\x80"},
          {"\xC3", "\xA9"},
          {"\r", "\n"}};
}

class ReloadEquivalenceTest : public ViewerTest {
 protected:
  void Run(unsigned codePage, unsigned seed, int steps) {
    testing_support::ScopedCodePage page(codePage);
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) {
      return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const std::vector<std::string> pieces = testing_support::LogPieces(codePage);
    const auto splits = SplitCharacters(codePage);
    std::string pendingRest;  // the rest of a character whose start was written last

    auto rewritingWindow = std::make_unique<T_Vemtra>();
    auto whole = std::make_unique<T_Vemtra>();
    T_Vemtra& rewriting = *rewritingWindow;
    rewriting.show();
    whole->show();
    whole->resize(rewriting.size());
    whole->memLog->SetEndRewriteEnabled(false);
    QApplication::processEvents();
    T_Vemtra* windows[] = {&rewriting, whole.get()};

    const std::string path = Dir().File("followed.log");
    std::string content;
    for (T_Vemtra* window : windows) window->FLogFileName = path;
    int rewrites = 0;

    for (int step = 0; step < steps; ++step) {
      const std::size_t action = below(22);
      std::string note;
      if (action < 9) {  // growth, the common case
        content += pendingRest;
        pendingRest.clear();
        const std::size_t count = 1 + below(6);
        for (std::size_t i = 0; i < count; ++i) content += pieces[below(pieces.size())];
        note = "grow";
      } else if (action == 9 && !content.empty()) {  // a byte rewritten in place
        content[below(content.size())] = pieces[below(pieces.size())].front();
        note = "rewrite";
      } else if (action == 10) {  // truncation
        content.resize(below(content.size() + 1));
        note = "truncate";
      } else if (action == 11) {  // blank tail
        content += "  \r\n\r\n\t";
        note = "blank tail";
      } else if (action == 12) {  // the user types somewhere into the log view
        const std::size_t length = rewriting.memLog->StoredSize() + 1;
        const int at = static_cast<int>(below(length));
        for (T_Vemtra* window : windows) {
          window->memLog->SetSel(at, at);
          window->memLog->InsertText("typed");
        }
        note = "edit";
      } else if (action == 13 || action == 14) {  // caret moves or a selection
        const std::size_t length = rewriting.memLog->StoredSize() + 1;
        const int a = static_cast<int>(below(length));
        const int b = action == 13 ? a : static_cast<int>(below(length));
        for (T_Vemtra* window : windows) window->memLog->SetSel(a, b);
        note = "select";
      } else if (action == 15) {
        const std::int32_t policies[] = {cpAlwaysTop, cpAlwaysBottom, cpFix, -1};
        const std::int32_t policy = policies[below(4)];
        for (T_Vemtra* window : windows) window->FCursorPos = policy;
        note = "policy " + std::to_string(policy);
      } else if (action == 16) {
        for (T_Vemtra* window : windows) window->bbtnRefresh->setFocus();
        note = "focus";
      } else if (action == 17) {  // scrolled by hand
        const int value = static_cast<int>(below(50));
        for (T_Vemtra* window : windows) window->memLog->verticalScrollBar()->setValue(value);
        note = "scroll";
      } else if (action <= 20) {  // a character cut in two by the end of a write
        const auto& split = splits[below(splits.size())];
        content += split.first;
        pendingRest = split.second;
        note = "split character";
      } else {
        note = "touch";  // the stamp moved, the content did not
      }
      if (content.size() > 20000) content.erase(0, content.size() / 2);

      {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
      }
      for (T_Vemtra* window : windows) window->ReloadLog(path);
      QApplication::processEvents();
      if (rewriting.memLog->LastReplacementRewroteEnd()) ++rewrites;

      const ViewState expected = StateOf(*whole);
      const ViewState actual = StateOf(rewriting);
      ASSERT_EQ(actual, expected) << "step " << step << " (" << note
                                  << ")\n rewriting: " << Describe(actual)
                                  << "\n whole:     " << Describe(expected);
    }
    // The comparison only means something when the end was rewritten often.
    EXPECT_GT(rewrites, steps / 4);
  }
};

TEST_F(ReloadEquivalenceTest, Utf8Logs) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Run(platform::kCodePageUtf8, seed, 150);
  }
}

TEST_F(ReloadEquivalenceTest, ShiftJisLogs) {
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    Run(platform::kCodePageShiftJis, seed, 150);
  }
}

}  // namespace
