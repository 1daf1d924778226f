// Reloads that rewrite only the end of the log view must leave the window exactly as a whole
// replacement does. Two windows follow the same file, one of them with end rewriting switched
// off, through the random driver's file changes, user steps and policy changes.
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CodePage.h"
#include "tests/app/ViewerFixture.h"
#include "tests/support/RandomLogDriver.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/UserSteps.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/StatusBar.h"

namespace {

using testing_support::ViewerTest;

// Everything of the window that a reload can change and a user can see.
struct ViewState {
  std::string text;
  std::int64_t selStart = 0;
  std::int64_t selEnd = 0;
  std::int64_t firstVisibleLine = 0;
  int horizontal = 0;
  int horizontalMaximum = 0;
  int vertical = 0;
  int verticalMaximum = 0;
  std::string focus;
  std::string lastLine;
  std::string lineStatus;
  std::string fileStatus;
  std::int64_t lineCount = 0;
  std::int64_t caretLine = 0;

  auto Fields() const {
    return std::tie(text, selStart, selEnd, firstVisibleLine, vertical, verticalMaximum, focus,
                    lastLine, lineStatus, fileStatus, lineCount, caretLine);
  }
  // The horizontal range reaches the widest line measured so far, and a whole replacement
  // forgets the lines measured before it: the two ways may differ there, and so may the
  // horizontal scroll position beyond the smaller of the two ranges, and nowhere else.
  bool operator==(const ViewState& other) const {
    const int range = std::min(horizontalMaximum, other.horizontalMaximum);
    return Fields() == other.Fields() &&
           std::min(horizontal, range) == std::min(other.horizontal, range);
  }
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

// Two windows follow the same file through the random driver, one of them with end rewriting
// switched off; after every reload both must hold the text the rules give.
class TwoWindows : public testing_support::DriverTarget {
 public:
  TwoWindows() {
    rewriting_->show();
    whole_->show();
    whole_->resize(rewriting_->size());
    whole_->memLog->SetEndRewriteEnabled(false);
    elsewhere_.show();
    QApplication::processEvents();
  }

  void Reload(const std::string& path, int policy) override {
    for (T_Vemtra* window : {rewriting_.get(), whole_.get()}) {
      window->FLogFileName = path;
      window->FCursorPos = policy;
      window->ReloadLog(path);
    }
  }

  void Apply(const testing_support::UserStep& step) override {
    for (T_Vemtra* window : {rewriting_.get(), whole_.get()}) {
      testing_support::ApplyTo(*window->memLog, step, *window->memLog, elsewhere_);
    }
  }

  bool Compare(const std::string& note, const std::string* expected, bool withMarker) override {
    QApplication::processEvents();
    const ViewState wanted = StateOf(*whole_);
    const ViewState actual = StateOf(*rewriting_);
    bool same = actual == wanted;
    EXPECT_TRUE(same) << note << "\n rewriting: " << Describe(actual)
                      << "\n whole:     " << Describe(wanted);
    if (expected != nullptr) {
      const bool right =
          (withMarker ? actual.text : actual.text.substr(0, expected->size())) == *expected;
      EXPECT_TRUE(right) << note << ": the text\n"
                         << testing::PrintToString(actual.text) << "\n expected\n"
                         << testing::PrintToString(*expected);
      same = same && right;
    }
    return same;
  }

  bool LastReloadSpliced() const override {
    return rewriting_->memLog->LastReplacementRewroteEnd();
  }
  int Lines() const override { return static_cast<int>(rewriting_->memLog->StoredLineCount()); }

 private:
  std::unique_ptr<T_Vemtra> rewriting_ = std::make_unique<T_Vemtra>();
  std::unique_ptr<T_Vemtra> whole_ = std::make_unique<T_Vemtra>();
  QWidget elsewhere_;
};

class ReloadEquivalenceTest : public ViewerTest {
 protected:
  void Run(unsigned codePage, const std::vector<unsigned>& fixed, int steps) {
    testing_support::ScopedCodePage page(codePage);
    for (unsigned seed : testing_support::SeedsToRun(fixed, 3)) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      TwoWindows windows;
      testing_support::DriverCoverage coverage;
      if (!testing_support::RunRandomDriver(windows, Dir().File("followed.log"), codePage, seed,
                                            steps, coverage)) {
        ADD_FAILURE() << "failing seed " << seed;
        continue;
      }
      // The comparison means something only where the view spliced, across piece borders
      // and NULs.
      EXPECT_GT(coverage.splicedReloads, 0) << seed;
      EXPECT_GT(coverage.pieceBorderLoads, 0) << seed;
      EXPECT_GT(coverage.nulCuts, 0) << seed;
      EXPECT_GT(coverage.endsInHalf, 0) << seed;
      EXPECT_GT(coverage.rotations, 0) << seed;
    }
  }
};

TEST_F(ReloadEquivalenceTest, Utf8Logs) { Run(platform::kCodePageUtf8, {1, 2, 100}, 150); }

TEST_F(ReloadEquivalenceTest, ShiftJisLogs) {
  Run(platform::kCodePageShiftJis, {11, 12, 176}, 150);
}

}  // namespace
