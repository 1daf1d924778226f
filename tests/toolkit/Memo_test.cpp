#include "toolkit/Memo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

namespace toolkit {
namespace {

using namespace std::string_literals;

// The two line figures differ on purpose: an empty line after the final break can be read by index
// but isn't counted. So "a\r\n" has lineCount 1 and two entries in lines, and the empty text has
// lineCount 0 and one entry.
struct TextCase {
  const char* name;
  std::string input;
  int lineCount;
  std::vector<std::string> lines;  // every line, the final empty one after a break included
  std::string text;                // Text() afterwards
};

// Checks the round trip as well: the start position of each line must map back to that line's
// index. One past the last listed line, the position is -1 and the line reads as empty; index -1
// also gives an empty line instead of failing.
void ExpectLines(const TMemo& memo, const TextCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(memo.LineCount(), c.lineCount);
  EXPECT_EQ(memo.Text(), c.text);
  const int lines = static_cast<int>(c.lines.size());
  for (int i = 0; i < lines; ++i) {
    EXPECT_EQ(memo.Line(i), c.lines[static_cast<std::size_t>(i)]) << "line " << i;
    EXPECT_GE(memo.LineIndex(i), 0) << "line " << i;
    EXPECT_EQ(memo.LineFromChar(memo.LineIndex(i)), i);
  }
  EXPECT_EQ(memo.LineIndex(lines), -1);
  EXPECT_EQ(memo.Line(lines), "");
  EXPECT_EQ(memo.Line(-1), "");
}

TEST(Memo, LinesOfByteTexts) {
  // The NUL case needs the s suffix, because a plain literal would end at the NUL and the bytes
  // after it would never reach the memo. The separator literals are split before each "b", which
  // is a hex digit and would otherwise be taken into the escape.
  const TextCase cases[] = {
      {"empty", "", 0, {""}, ""},
      {"one line", "a", 1, {"a"}, "a"},
      {"trailing break", "a\r\n", 1, {"a", ""}, "a\r\n"},
      {"blank line at the end", "a\r\n\r\n", 2, {"a", "", ""}, "a\r\n\r\n"},
      {"lone CR", "a\rb", 2, {"a", "b"}, "a\r\nb"},
      {"lone LF", "a\nb\n", 2, {"a", "b", ""}, "a\r\nb\r\n"},
      {"LF CR is two breaks", "a\n\rb", 3, {"a", "", "b"}, "a\r\n\r\nb"},
      {"NUL ends the text", "a\r\nb\0c\r\nd"s, 2, {"a", "b"}, "a\r\nb"},
      {"invalid UTF-8", "x\xff\r\n", 1, {"x\xEF\xBF\xBD", ""}, "x\xEF\xBF\xBD\r\n"},
      // Not breaks of the byte text, so not breaks of the view either.
      {"Unicode separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       1,
       {"a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD"},
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
  };
  // One memo serves all the cases, so each SetText must also leave nothing of the text before it.
  TMemo memo;
  for (const TextCase& c : cases) {
    memo.SetText(c.input);
    ExpectLines(memo, c);
  }
}

TEST(Memo, ShiftJisText) {
  testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  TMemo memo;
  const std::string test = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  memo.SetText(test + "\r\n2");
  ExpectLines(memo, {"Shift-JIS", test + "\r\n2", 2, {test, "2"}, test + "\r\n2"});

  // A lead byte in front of a break keeps the CR as its second byte; whatever the decoder
  // makes of the pair, the following line stays a line of its own.
  memo.SetText("\x83\r\r\nx");
  // Only a lower bound, as the count depends on what the decoder makes of the pair; the last line
  // is therefore addressed from the count.
  EXPECT_GE(memo.LineCount(), 2);
  EXPECT_EQ(memo.Line(memo.LineCount() - 1), "x");
}

TEST(Memo, LineIsCutAt4096BytesOnACharacterBoundary) {
  struct Case {
    const char* name;
    unsigned codePage;
    std::string line;
    std::size_t expected;
  };
  // The single leading byte puts every pair at an odd offset. One pair then covers offsets 4095
  // and 4096 and straddles the limit, so the cut falls back to 1 + 2 * 2047 = 4095 bytes.
  std::string utf8Pairs = "x";
  std::string sjisPairs = "x";
  for (int i = 0; i < 3000; ++i) {
    utf8Pairs += "\xC3\xA9";  // é
    sjisPairs += "\x83\x65";  // テ
  }
  const Case cases[] = {
      {"single bytes", platform::kCodePageUtf8, std::string(10000, 'a'), 4096},
      {"UTF-8 pair across the limit", platform::kCodePageUtf8, utf8Pairs, 4095},
      {"Shift-JIS pair across the limit", platform::kCodePageShiftJis, sjisPairs, 4095},
      {"exactly the limit", platform::kCodePageUtf8, std::string(4096, 'b'), 4096},
  };
  for (const Case& c : cases) {
    testing_support::ScopedCodePage codePage(c.codePage);
    TMemo memo;
    memo.SetText("first\r\n" + c.line + "\r\n");
    const std::string line = memo.Line(1);
    EXPECT_EQ(line.size(), c.expected) << c.name;
    EXPECT_EQ(line, c.line.substr(0, c.expected)) << c.name;
  }
}

TEST(Memo, AppendLineFollowsTheLineBreakAtTheEnd) {
  struct Case {
    std::string before;
    std::string after;
    int lineCount;
    int caret;  // in the document's positions, where a break counts one
  };
  // An empty text, or one ending in a break, takes the new line with a break after it; otherwise
  // the break goes in front and none follows. The caret ends up behind all of it: "a\r\nb\r\n" is
  // 4 positions, plus 7 for the marker and 1 for its break, giving 12.
  const Case cases[] = {
      {"", "[ EOF ]\r\n", 1, 8},
      {"a\r\nb\r\n", "a\r\nb\r\n[ EOF ]\r\n", 3, 12},
      {"a\r\nb", "a\r\nb\r\n[ EOF ]", 3, 11},
      {"a\r\n\r\n", "a\r\n\r\n[ EOF ]\r\n", 3, 11},
  };
  TMemo memo;
  for (const Case& c : cases) {
    memo.SetText(c.before);
    memo.AppendLine("[ EOF ]");
    EXPECT_EQ(memo.Text(), c.after) << c.before;
    EXPECT_EQ(memo.LineCount(), c.lineCount) << c.before;
    EXPECT_EQ(memo.Line(c.lineCount - 1), "[ EOF ]") << c.before;
    EXPECT_EQ(memo.SelStart(), c.caret) << c.before;
    EXPECT_FALSE(memo.textCursor().hasSelection());
  }
}

TEST(Memo, SetTextPutsCaretAndViewAtTheTopLeftWithoutRepaintingMeanwhile) {
  TMemo memo;
  memo.resize(200, 100);
  memo.show();
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(300, 'w') + "\r\n";
  memo.SetText(text);
  memo.SetSel(memo.LineIndex(90) + 50, memo.LineIndex(90) + 50);
  memo.ensureCursorVisible();
  ASSERT_GT(memo.FirstVisibleLine(), 0);
  ASSERT_GT(memo.horizontalScrollBar()->value(), 0);

  bool updatesDuringReplacement = true;
  QObject::connect(memo.document(), &QTextDocument::contentsChanged,
                   [&] { updatesDuringReplacement = memo.viewport()->updatesEnabled(); });
  memo.SetText(text + "more");
  EXPECT_FALSE(updatesDuringReplacement);
  EXPECT_TRUE(memo.viewport()->updatesEnabled());
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(memo.FirstVisibleLine(), 0);
  EXPECT_EQ(memo.horizontalScrollBar()->value(), 0);
}

// A replacement repaints the text area, and the frame and scroll bars only where they change:
// what the memo shows afterwards is what a repaint of all of it shows.
TEST(Memo, ShowsOnScreenWhatAWholeRepaintShowsAfterReplacements) {
  QWidget window;
  auto* memo = new TMemo(&window);
  memo->setFocusPolicy(Qt::NoFocus);  // no blinking caret between the two pictures
  memo->setGeometry(0, 0, 300, 120);
  window.resize(300, 120);
  window.show();
  QApplication::processEvents();
  const auto onScreen = [&] {
    // A paint asked for while events are handled comes with the next round of them.
    QApplication::processEvents();
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId(), 0, 0, 300, 120).toImage();
  };
  const std::string wide = std::string(200, 'w') + "\r\n";
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"lines wider and more than the view",
       [&] { memo->SetText(wide + wide + wide + wide + wide); }},
      {"cleared, then one line appended",
       [&] {
         memo->Clear();
         memo->AppendLine("last line");
       }},
      {"cleared, then a wide line appended",
       [&] {
         memo->Clear();
         memo->AppendLine(std::string(200, 'x'));
       }},
      {"scrolled to the right, then replaced",
       [&] {
         memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
         memo->SetText("short");
       }},
      {"a grown text rewritten at its end",
       [&] {
         memo->SetText(wide + "a");
         memo->ReplaceText(wide + "abc\r\n" + wide + wide + wide);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const QImage shown = onScreen();
    memo->repaint();
    EXPECT_EQ(shown, onScreen());
  }
}

TEST(Memo, ScrollLineToTopStaysInsideTheScrollRange) {
  TMemo memo;
  memo.resize(300, 200);
  memo.show();
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  // As a reload does it: replace, append, scroll, without returning to the event loop.
  memo.SetText(text);
  memo.AppendLine("[ EOF ]");
  memo.ScrollLineToTop(10);
  EXPECT_EQ(memo.FirstVisibleLine(), 10);

  memo.ScrollLineToTop(100000);
  const int bottom = memo.FirstVisibleLine();
  // Without wrapping, the scroll bar of a QPlainTextEdit counts in lines, so its maximum is the
  // highest line that can stand at the top. With 201 lines and the empty one after them, it must
  // stay below 201, or the view would be scrolled past its last full page.
  EXPECT_EQ(bottom, memo.verticalScrollBar()->maximum());
  EXPECT_GT(bottom, 150);
  EXPECT_LT(bottom, 201);

  memo.ScrollLineToTop(-1);
  EXPECT_EQ(memo.FirstVisibleLine(), 0);
}

TEST(Memo, SelectionAndCaretLine) {
  TMemo memo;
  memo.SetText("ab\r\ncd\r\nef");
  memo.SetSel(4, 4);
  EXPECT_EQ(memo.SelStart(), 4);
  EXPECT_FALSE(memo.textCursor().hasSelection());
  EXPECT_EQ(memo.LineFromChar(memo.SelStart()), 1);
  EXPECT_EQ(memo.LineFromChar(-1), 1);  // the caret's line
  memo.SetSel(1, 7);
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_TRUE(memo.textCursor().hasSelection());
  memo.SetSel(1000, 1000);  // clamped to the end
  EXPECT_EQ(memo.LineFromChar(memo.SelStart()), 2);
}

TEST(Memo, StaysEditableWithoutUndoHistory) {
  TMemo memo;
  memo.SetText("a");
  // The second replacement is the one that would leave an undo step if the history were on.
  memo.SetText("b");
  EXPECT_FALSE(memo.isReadOnly());
  EXPECT_FALSE(memo.document()->isUndoAvailable());
  EXPECT_FALSE(memo.document()->isUndoRedoEnabled());
}

TEST(Memo, LoadFromFileTurnsEveryBreakIntoCrLf) {
  testing_support::TempDir dir;
  TMemo memo;
  memo.LoadFromFile(dir.Write("mixed.log", "a\rb\nc\r\nd"));
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(memo.LineCount(), 4);
}

TEST(Memo, LoadFromFileFailureKeepsThePreviousText) {
  testing_support::TempDir dir;
  TMemo memo;
  memo.SetText("kept\r\n");
  EXPECT_THROW(memo.LoadFromFile(dir.File("missing.log")), EFOpenError);
  // On POSIX systems a directory can be opened for reading and fails only at the read, yet it must
  // be reported as the same open error.
  EXPECT_THROW(memo.LoadFromFile(dir.Path()), EFOpenError);
  EXPECT_EQ(memo.Text(), "kept\r\n");
}

TEST(Memo, WordWrapSwitchesTheScrollBars) {
  TMemo memo;
  EXPECT_FALSE(memo.WordWrap());
  EXPECT_EQ(memo.ScrollBarsShown(), TMemo::ScrollBars::Both);
  memo.SetScrollBars(TMemo::ScrollBars::Horizontal);
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  memo.SetWordWrap(true);
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo.ScrollBarsShown(), TMemo::ScrollBars::Vertical);
  memo.SetWordWrap(false);
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  // Switching wrapping off gives both bars, not the Horizontal setting made before wrapping was
  // switched on.
  EXPECT_EQ(memo.ScrollBarsShown(), TMemo::ScrollBars::Both);
}

// Like the form library's memo, Tab and Shift+Tab move the focus on and back; Enter stays in
// the view and starts a new line.
TEST(Memo, TabMovesTheFocusOnInsteadOfTypingATab) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  // Qt's default tab order follows the order in which the children are created, so the memo must
  // be created between the two buttons. The form owns all three and deletes them.
  auto* before = new QPushButton(QStringLiteral("Before"), &form);
  auto* memo = new TMemo(&form);
  auto* after = new QPushButton(QStringLiteral("After"), &form);
  for (QWidget* w :
       {static_cast<QWidget*>(before), static_cast<QWidget*>(memo), static_cast<QWidget*>(after)}) {
    layout->addWidget(w);
  }
  form.show();
  QApplication::setActiveWindow(&form);
  // A widget gets the keyboard focus only in the active window, and activation may arrive later
  // through the event loop.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return form.isActiveWindow(); }));
  memo->SetText("ab");
  memo->SetSel(1, 1);
  memo->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return memo->hasFocus(); }));

  // As the keyboard sends it, with the tab character as its text.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  QApplication::sendEvent(memo, &tab);
  EXPECT_EQ(memo->Text(), "ab");
  EXPECT_EQ(QApplication::focusWidget(), after);

  // The Tab above moved the focus to the last button, so the memo needs it back before the
  // opposite direction is tried.
  memo->setFocus(Qt::OtherFocusReason);
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, so handling Key_Tab alone wouldn't
  // cover it.
  QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
  QApplication::sendEvent(memo, &backtab);
  EXPECT_EQ(memo->Text(), "ab");
  EXPECT_EQ(QApplication::focusWidget(), before);
}

}  // namespace
}  // namespace toolkit
