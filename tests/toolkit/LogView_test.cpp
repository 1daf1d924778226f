#include "toolkit/LogView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/Waiting.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/core/LineBreaks.h"
#include "toolkit/core/ViewText.h"

namespace toolkit {
namespace {

using namespace std::string_literals;
using testing_support::PressKey;

void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) PressKey(widget, 0, Qt::NoModifier, QString(c));
}

void Mouse(TLogView& view, QEvent::Type type, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button, buttons,
                    modifiers);
  QApplication::sendEvent(view.viewport(), &event);
}

void Click(TLogView& view, QPoint at) {
  Mouse(view, QEvent::MouseButtonPress, at);
  Mouse(view, QEvent::MouseButtonRelease, at);
}

// A viewport point on the left quarter of the character that starts at `position` (not at a
// line's end), which is nearer to its start than to its end.
QPoint PointAt(const TLogView& view, int position) {
  const QRect rect = view.RectAt(static_cast<std::size_t>(position));
  const int next = view.RectAt(static_cast<std::size_t>(position) + 1).left();
  return QPoint(rect.left() + std::max(0, (next - rect.left()) / 4), rect.center().y());
}

// A log view with a line edit behind it in the tab order, shown.
struct Window {
  QWidget window;
  TLogView* view = new TLogView(&window);
  QLineEdit* after = new QLineEdit(&window);
  Window() {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(view, 1);
    column->addWidget(after);
    window.resize(420, 300);
    window.show();
    window.activateWindow();
    view->setFocus();
    QApplication::processEvents();
  }
};

struct TextCase {
  const char* name;
  std::string input;
  int lineCount;
  std::vector<std::string> lines;  // every line, the final empty one after a break included
  std::vector<int> starts;         // where each line starts, in bytes
};

TEST(LogView, LinesOfByteTexts) {
  const TextCase cases[] = {
      {"empty", "", 0, {""}, {0}},
      {"one line", "a", 1, {"a"}, {0}},
      {"trailing break", "a\r\n", 1, {"a", ""}, {0, 3}},
      {"blank line at the end", "a\r\n\r\n", 2, {"a", "", ""}, {0, 3, 5}},
      {"lone CR", "a\rb", 2, {"a", "b"}, {0, 2}},
      {"lone LF", "a\nb\n", 2, {"a", "b", ""}, {0, 2, 4}},
      {"LF CR is two breaks", "a\n\rb", 3, {"a", "", "b"}, {0, 2, 3}},
      {"NUL ends the text", "a\r\nb\0c\r\nd"s, 2, {"a", "b"}, {0, 3}},
      {"bytes kept as they are", "x\xff\r\n", 1, {"x\xff", ""}, {0, 4}},
      {"Unicode separators break nothing",
       "a\xE2\x80\xA8"
       "b",
       1,
       {"a\xE2\x80\xA8"
        "b"},
       {0}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLogView view;
    view.SetText(c.input);
    EXPECT_EQ(view.LineCount(), c.lineCount);
    EXPECT_EQ(view.Text(), c.input.substr(0, c.input.find('\0')));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const int line = static_cast<int>(i);
      EXPECT_EQ(view.Line(line), c.lines[i]) << "line " << i;
      EXPECT_EQ(view.LineIndex(line), c.starts[i]) << "line " << i;
      EXPECT_EQ(view.LineFromChar(c.starts[i]), line);
    }
    const int past = static_cast<int>(c.lines.size());
    EXPECT_EQ(view.LineIndex(past), -1);
    EXPECT_EQ(view.LineIndex(-1), -1);
    EXPECT_EQ(view.Line(past), "");
    EXPECT_EQ(view.Line(-1), "");
  }
}

TEST(LogView, AppendLineFollowsTheFinalBreak) {
  struct Case {
    std::string before, after;
    int caret;
  };
  const Case cases[] = {
      {"", "[ EOF ]\r\n", 9},
      {"a\r\n", "a\r\n[ EOF ]\r\n", 12},
      {"a", "a\r\n[ EOF ]", 10},
  };
  for (const Case& c : cases) {
    TLogView view;
    view.SetText(c.before);
    view.AppendLine("[ EOF ]");
    EXPECT_EQ(view.Text(), c.after);
    EXPECT_EQ(view.SelStart(), c.caret);
    EXPECT_EQ(view.SelEnd(), c.caret);
  }
}

TEST(LogView, LongLinesAreCutAtACharacterWithinTheLimit) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  TLogView view;
  // "あ" is two bytes: 4,095 bytes of 'x' leave no room for the whole of the next one.
  view.SetText(std::string(4095, 'x') + "\x82\xA0" + "tail");
  EXPECT_EQ(view.Line(0), std::string(4095, 'x'));
  view.SetText(std::string(4094, 'x') + "\x82\xA0" + "tail");
  EXPECT_EQ(view.Line(0), std::string(4094, 'x') + "\x82\xA0");
}

// A followed log is read into the memory of the text before last, whatever its line ends, and
// the marker line fits behind it: no reload allocates a big buffer anew.
// Keys typed in the middle of a log of megabytes go into a block of their own rather than moving
// half the text: the view reads on across the seam (lines, a selection over it, the line count),
// and a reload of the file afterwards takes the whole text again.
TEST(LogView, EditsFarInABigLogKeepTheTextWhole) {
  testing_support::TempDir dir;
  std::string content;
  for (int i = 0; i < 300000; ++i) content += "line " + std::to_string(i) + "\n";
  const std::string path = dir.Write("big.log", content);
  Window w;
  TLogView& view = *w.view;
  view.LoadFile(path, false);
  std::string expected = AdjustLineBreaks(content);
  ASSERT_EQ(view.StoredSize(), expected.size());
  const LineNumber lines = view.LineCount();
  const LineNumber middle = lines / 2;
  const auto at = static_cast<std::size_t>(view.LineIndex(middle)) + 2;
  view.SetSel(static_cast<CharIndex>(at), static_cast<CharIndex>(at));
  Type(&view, QStringLiteral("XY"));
  PressKey(&view, Qt::Key_Return);
  expected.insert(at, "XY\r\n");
  EXPECT_GT(view.StoredPieces().Count(), 1U);
  EXPECT_EQ(view.Text(), expected);
  EXPECT_EQ(view.LineCount(), lines + 1);
  EXPECT_EQ(view.LineText(middle), QStringLiteral("liXY"));
  const std::size_t next = at + 4;
  EXPECT_EQ(view.LineText(middle + 1).toStdString(),
            expected.substr(next, expected.find('\r', next) - next));
  view.SetSel(static_cast<CharIndex>(at - 5), static_cast<CharIndex>(at + 9));
  EXPECT_EQ(view.SelectedText(), expected.substr(at - 5, 14));

  content += "appended\n";
  dir.Write("big.log", content);
  view.LoadFile(path, false);
  EXPECT_EQ(view.StoredPieces().Count(), 1U);
  EXPECT_EQ(view.Text(), AdjustLineBreaks(content));
}

TEST(LogView, GrowingLogTakesTurnsWithTwoBuffers) {
  for (const std::string ending : {"\n", "\r\n"}) {
    testing_support::TempDir dir;
    std::string content;
    for (int i = 0; i < 2000; ++i) content += "line " + std::to_string(i) + ending;
    const std::string path = dir.Write("log.txt", content);
    TLogView view;
    std::vector<const char*> memories;
    for (int round = 0; round < 6; ++round) {
      content += "more " + std::to_string(round) + ending;
      dir.Write("log.txt", content);
      platform::MappedBytes text = view.TakeSpareBuffer();
      LoadViewText(path, text, {}, toolkit::kKeepNothing);
      memories.push_back(text.data());
      view.ReplaceText(std::move(text));
      view.AppendLine("[ EOF ]");
      EXPECT_EQ(view.Text(), AdjustLineBreaks(content) + "[ EOF ]\r\n");
      if (round >= 1) {
        EXPECT_TRUE(view.LastReplacementRewroteEnd()) << round;
      }
      if (round >= 3) {
        EXPECT_EQ(memories[round], memories[round - 2]) << round;
      }
    }
  }
}

// Loading with the blanks stripped from both ends, as Always bottom does: a log that grows by
// blanks only keeps its text, one that grows by a line gets it, and either way the text shown
// is kept rather than loaded again.
TEST(LogView, LoadingStripsBlanksAndKeepsWhatIsShown) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("log.txt", "first\r\nsecond\r\n");
  TLogView view;
  view.LoadFile(path, true);
  EXPECT_EQ(view.Text(), "first\r\nsecond");
  struct Step {
    std::string file;
    std::string shown;
    bool kept;
  };
  const Step steps[] = {
      {"first\r\nsecond\r\n\r\n \t", "first\r\nsecond", true},
      {"first\r\nsecond\r\n\r\n \tthird \r\n", "first\r\nsecond\r\n\r\n \tthird", true},
      // Blanks in front move the text off the one shown: loaded whole, and stripped.
      {" \t\r\nfirst\r\nsecond\r\n", "first\r\nsecond", false},
      {"first\r\nSECOND\r\n", "first\r\nSECOND", false},
  };
  for (const Step& step : steps) {
    dir.Write("log.txt", step.file);
    view.LoadFile(path, true);
    EXPECT_EQ(view.Text(), step.shown) << testing::PrintToString(step.file);
    EXPECT_EQ(view.LastReplacementRewroteEnd(), step.kept) << testing::PrintToString(step.file);
  }
}

TEST(LogView, SelectionPositionsStayOnCharacters) {
  TLogView view;
  view.SetText("a\r\n\xE3\x81\x82z");  // "あ" takes three bytes
  view.SetSel(2, 2);                   // between CR and LF: the end of the line
  EXPECT_EQ(view.SelStart(), 1);
  view.SetSel(4, 5);  // inside "あ": its start
  EXPECT_EQ(view.SelStart(), 3);
  EXPECT_EQ(view.SelEnd(), 3);
  view.SetSel(1, -1);  // a negative end selects to the end
  EXPECT_EQ(view.SelStart(), 1);
  EXPECT_EQ(view.SelEnd(), 7);
  view.SetSel(-1, 0);  // a negative start only drops the selection
  EXPECT_EQ(view.SelStart(), 7);
  EXPECT_FALSE(view.HasSelection());
}

TEST(LogView, ScrollingStopsWhereTheLastLineIsInSight) {
  Window w;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  w.view->SetText(text);
  w.view->ScrollLineToTop(10);
  EXPECT_EQ(w.view->FirstVisibleLine(), 10);
  w.view->ScrollLineToTop(1000);
  // 101 lines (the last one empty after the final break), 16 of them in sight.
  EXPECT_EQ(w.view->FirstVisibleLine(), 85);
  // The caret is brought into sight.
  w.view->SetSel(w.view->LineIndex(3), w.view->LineIndex(3));
  EXPECT_EQ(w.view->FirstVisibleLine(), 3);
}

TEST(LogView, TypingEnterAndDeletingEditTheBytes) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("ab\r\ncd");
  view.SetSel(2, 2);
  Type(&view, QStringLiteral("X日"));
  EXPECT_EQ(view.Text(), "abX\xE6\x97\xA5\r\ncd");
  PressKey(&view, Qt::Key_Return);
  EXPECT_EQ(view.Text(), "abX\xE6\x97\xA5\r\n\r\ncd");
  PressKey(&view, Qt::Key_Backspace);  // the break goes as one
  PressKey(&view, Qt::Key_Backspace);  // and the character as one
  EXPECT_EQ(view.Text(), "abX\r\ncd");
  PressKey(&view, Qt::Key_Delete);  // joins the lines
  EXPECT_EQ(view.Text(), "abXcd");
  PressKey(&view, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "abX");
  Type(&view, QStringLiteral("-"));
  EXPECT_EQ(view.Text(), "-cd");
  EXPECT_EQ(view.LineCount(), 1);
}

TEST(LogView, CaretKeysMoveAndExtend) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("one two\r\nthree");
  view.SetSel(0, 0);
  PressKey(&view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view.CaretPosition(), 4);  // the start of the next word
  PressKey(&view, Qt::Key_End);
  EXPECT_EQ(view.CaretPosition(), 7);
  PressKey(&view, Qt::Key_Right);  // over the break
  EXPECT_EQ(view.CaretPosition(), 9);
  PressKey(&view, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "\r\n");
  PressKey(&view, Qt::Key_Up);
  EXPECT_EQ(view.LineFromChar(view.CaretPosition()), 0);
  PressKey(&view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.CaretPosition(), 14);
  PressKey(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.CaretPosition(), 0);
  EXPECT_FALSE(view.HasSelection());
  PressKey(&view, Qt::Key_Down);
  EXPECT_EQ(view.LineFromChar(view.CaretPosition()), 1);
}

TEST(LogView, TabMovesTheFocusOnAndEscapeStaysInTheView) {
  Window w;
  w.view->SetText("a");
  ASSERT_TRUE(testing_support::WaitUntil([&] { return w.view->hasFocus(); }));
  PressKey(w.view, Qt::Key_Tab);
  EXPECT_TRUE(testing_support::WaitUntil([&] { return w.after->hasFocus(); }));
  EXPECT_EQ(w.view->Text(), "a");

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w.view, &escape);
  EXPECT_TRUE(escape.isAccepted());
}

TEST(LogView, ClipboardKeysAndOneStepOfUndo) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("alpha beta");
  view.SetSel(0, 5);
  PressKey(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha"));
  PressKey(&view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(view.Text(), " beta");
  PressKey(&view, Qt::Key_End);
  PressKey(&view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.Text(), " betaalpha");
  PressKey(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.Text(), " beta");
  PressKey(&view, Qt::Key_Z, Qt::ControlModifier);  // undoing the undo puts it back
  EXPECT_EQ(view.Text(), " betaalpha");
  PressKey(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.SelectedText(), " betaalpha");

  // Pasted breaks become CR LF; a reload drops the undo step.
  QApplication::clipboard()->setText(QStringLiteral("x\ny\rz"));
  PressKey(&view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.Text(), "x\r\ny\r\nz");
  view.SetText("new");
  EXPECT_FALSE(view.CanUndo());
}

TEST(LogView, TypedCharactersUndoTogether) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("log");
  view.SetSel(3, 3);
  Type(&view, QStringLiteral("abc"));
  PressKey(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.Text(), "log");
}

TEST(LogView, MouseClicksPlaceSelectWordsAndLines) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("first word\r\nsecond line");

  Click(view, PointAt(view, 6));
  EXPECT_EQ(view.CaretPosition(), 6);

  // A drag selects.
  Mouse(view, QEvent::MouseButtonPress, PointAt(view, 0));
  Mouse(view, QEvent::MouseMove, PointAt(view, 5));
  Mouse(view, QEvent::MouseButtonRelease, PointAt(view, 5));
  EXPECT_EQ(view.SelectedText(), "first");

  // A double click selects the word, a third click the line with its break.
  const QPoint inWord = PointAt(view, 7);
  Mouse(view, QEvent::MouseButtonPress, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  Mouse(view, QEvent::MouseButtonDblClick, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  EXPECT_EQ(view.SelectedText(), "word");
  Mouse(view, QEvent::MouseButtonPress, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  EXPECT_EQ(view.SelectedText(), "first word\r\n");

  // Shift extends from the caret.
  Click(view, PointAt(view, 12));
  Mouse(view, QEvent::MouseButtonPress, PointAt(view, 18), Qt::ShiftModifier);
  Mouse(view, QEvent::MouseButtonRelease, PointAt(view, 18), Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "second");
}

TEST(LogView, WheelScrollsTheLines) {
  Window w;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\r\n";
  w.view->SetText(text);
  const QPoint at(20, 20);
  QWheelEvent wheel(QPointF(at), w.view->viewport()->mapToGlobal(QPointF(at)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w.view->viewport(), &wheel);
  // One notch scrolls the toolkit's three lines.
  EXPECT_EQ(w.view->FirstVisibleLine(), 3);
}

TEST(LogView, InputMethodComposesAndCommitsInTheCodePage) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  Window w;
  TLogView& view = *w.view;
  view.SetText("ab");
  view.SetSel(1, 1);
  QInputMethodEvent preedit(QStringLiteral("にほ"), {});
  QApplication::sendEvent(&view, &preedit);
  EXPECT_EQ(view.Text(), "ab");  // nothing is in the text before the commit
  view.viewport()->repaint();

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("日本"));
  QApplication::sendEvent(&view, &commit);
  EXPECT_EQ(view.Text(), "a\x93\xFA\x96{b");
  EXPECT_EQ(view.CaretPosition(), 5);

  EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a日本b"));
  EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
  const QRect caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(view.rect().contains(caret.center()));
}

TEST(LogView, ContextMenuOffersTheEditCommands) {
  // Paste is offered when the clipboard holds text, and only then.
  for (const bool clipboardHasText : {false, true}) {
    SCOPED_TRACE(clipboardHasText);
    if (clipboardHasText) {
      QApplication::clipboard()->setText(QStringLiteral("pasted"));
    } else {
      QApplication::clipboard()->clear();
    }
    Window w;
    TLogView& view = *w.view;
    view.SetText("menu text");
    view.SetSel(0, 4);
    QStringList seen;
    std::vector<bool> enabled;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        seen << action->text().remove(u'&');
        enabled.push_back(action->isEnabled());
      }
      // Delete removes the selection.
      menu->actions().at(5)->trigger();
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Undo"), QStringLiteral("Cut"),
                                 QStringLiteral("Copy"), QStringLiteral("Paste"),
                                 QStringLiteral("Delete"), QStringLiteral("Select All")}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, clipboardHasText, true, true}));
    EXPECT_EQ(view.Text(), " text");
  }
}

// Lines laid out for a paint are laid out again once their bytes change, by an edit or by a
// log that grew at its last line.
TEST(LogView, LinesShownAgainAfterTheyChanged) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("abc\r\ndef");
  view.viewport()->repaint();
  const int narrow = view.RectAt(3).left();

  view.SetSel(0, 0);
  Type(&view, QStringLiteral("WWWW"));
  view.viewport()->repaint();
  EXPECT_GT(view.RectAt(7).left(), narrow + view.fontMetrics().horizontalAdvance(u'W'));

  view.SetText("abc\r\ndef");
  view.viewport()->repaint();
  const int before = view.RectAt(8).left();  // the end of "def"
  view.ReplaceText("abc\r\ndefWWWW");
  EXPECT_TRUE(view.LastReplacementRewroteEnd());
  view.viewport()->repaint();
  EXPECT_GT(view.RectAt(12).left(), before + view.fontMetrics().horizontalAdvance(u'W'));
}

// The extent is first estimated from the bytes; a line of wide letters, once painted, can be
// scrolled to its end all the same.
TEST(LogView, WideLinesWidenTheScrollRangeOnceShown) {
  Window w;
  TLogView& view = *w.view;
  const std::string line(300, 'W');
  view.SetText(line);
  view.viewport()->repaint();
  QApplication::processEvents();
  const int lineWidth = view.fontMetrics().horizontalAdvance(QString(300, u'W'));
  const int visible = view.viewport()->width();
  EXPECT_GE(view.horizontalScrollBar()->maximum() + visible, lineWidth);
}

// Lines far longer than a screen are laid out piece by piece; clicks and the caret agree.
TEST(LogView, VeryLongLineMapsClicksToTheCaret) {
  Window w;
  TLogView& view = *w.view;
  std::string line;
  for (int i = 0; i < 5000; ++i) line += "w" + std::to_string(i % 10);
  view.SetText(line + "\r\nshort");
  for (int position : {100, 9000, 9999}) {
    view.SetSel(position, position);
    view.viewport()->repaint();
    const QPoint at = PointAt(view, position);
    ASSERT_TRUE(view.viewport()->rect().contains(at)) << position;
    Click(view, at);
    EXPECT_EQ(view.CaretPosition(), position);
  }
  EXPECT_GT(view.horizontalScrollBar()->maximum(),
            10000 * view.fontMetrics().averageCharWidth() / 2);
}

TEST(LogView, CtrlBackspaceAndCtrlDeleteTakeWholeWords) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    int key;
    std::string after;
    int caretAfter;
  };
  const Case cases[] = {
      {"the word before the caret", "one two three", 7, Qt::Key_Backspace, "one  three", 4},
      {"the front of the word the caret is in", "one two three", 6, Qt::Key_Backspace,
       "one o three", 4},
      {"a word and the blank behind it", "one two three", 8, Qt::Key_Backspace, "one three", 4},
      {"the word after the caret with its blank", "one two three", 4, Qt::Key_Delete, "one three",
       4},
      {"the rest of the word the caret is in", "one two three", 5, Qt::Key_Delete, "one tthree", 5},
      {"the break before a line's start", "ab\r\ncd", 4, Qt::Key_Backspace, "abcd", 2},
      {"the break behind a line's end", "ab\r\ncd", 2, Qt::Key_Delete, "abcd", 2},
      {"a word of several-byte characters", "ab \xE6\x97\xA5\xE6\x9C\xAC", 9, Qt::Key_Backspace,
       "ab ", 3},
  };
  Window w;
  TLogView& view = *w.view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.SetText(c.text);
    view.SetSel(c.caret, c.caret);
    PressKey(&view, c.key, Qt::ControlModifier);
    EXPECT_EQ(view.Text(), c.after);
    EXPECT_EQ(view.CaretPosition(), c.caretAfter);
    PressKey(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.Text(), c.text);
  }
}

// Up and Down keep the column of the last caret move that was not their own, however the caret
// got there: a screen reader moves it through MoveCaret.
TEST(LogView, UpAndDownGoOnFromWhereTheCaretWasPut) {
  Window w;
  TLogView& view = *w.view;
  view.SetText("abcdefgh\r\nab\r\nabcdefgh");
  const std::pair<const char*, std::function<void()>> moves[] = {
      {"MoveCaret", [&] { view.MoveCaret(11, false); }},
      {"a click", [&] { Click(view, PointAt(view, 11)); }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    view.SetSel(6, 6);
    PressKey(&view, Qt::Key_Down);  // the short line's end, with column 6 in mind
    EXPECT_EQ(view.CaretPosition(), 12);
    move();
    ASSERT_EQ(view.CaretPosition(), 11);
    PressKey(&view, Qt::Key_Down);
    EXPECT_EQ(view.CaretPosition(), 15);
  }
}

TEST(LogView, InputMethodCommitReplacesTheRangeItNames) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    QString commit;
    int start;
    int length;
    std::string after;
    int caretAfter;
  };
  const Case cases[] = {
      {"the character before the caret", "abcd", 4, QStringLiteral("X"), -1, 1, "abcX", 4},
      {"an insertion in front of the caret", "abcd", 2, QStringLiteral("X"), -2, 0, "Xabcd", 1},
      {"a removal with nothing committed", "abcd", 4, QString(), -2, 1, "abd", 2},
      {"counted in units, not bytes",
       "a\xE3\x81\x82"
       "b",
       5, QStringLiteral("い"), -2, 1,
       "a\xE3\x81\x84"
       "b",
       4},
      {"a character outside the BMP is two units", "a\xF0\x9F\x98\x80", 5, QStringLiteral("b"), -2,
       2, "ab", 2},
      {"no further than the caret's line", "ab\r\ncd", 6, QStringLiteral("X"), -5, 2, "ab\r\nX", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogView view;
    view.SetText(c.text);
    view.SetSel(c.caret, c.caret);
    QInputMethodEvent commit;
    commit.setCommitString(c.commit, c.start, c.length);
    QApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.Text(), c.after);
    EXPECT_EQ(view.CaretPosition(), c.caretAfter);
  }
}

// The surrounding text and the cursor in it come from one decoder, so a range counted in the
// one lands where it should in the other.
TEST(LogView, InputMethodSurroundingTextAndCursorAgree) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    QString surrounding;
    int cursor;
  };
  const Case cases[] = {
      {"a cut UTF-8 sequence", "ab\xE3\x83\r\ncd", 4, QStringLiteral("ab\uFFFD"), 3},
      {"the second line", "ab\xE3\x83\r\ncd", 7, QStringLiteral("cd"), 1},
      {"outside the BMP", "a\xF0\x9F\x98\x80z", 5, QStringLiteral("a😀z"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogView view;
    view.SetText(c.text);
    view.SetSel(c.caret, c.caret);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), c.surrounding);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), c.cursor);
  }
  // In a long line only the part around the caret is offered, and the cursor stays in step.
  TLogView view;
  std::string line;
  for (int i = 0; i < 4000; ++i) line += "w" + std::to_string(i % 10) + "\xE3\x81\x82";
  view.SetText(line);
  view.SetSel(10000, 10000);
  const QString around = view.inputMethodQuery(Qt::ImSurroundingText).toString();
  const int cursor = view.inputMethodQuery(Qt::ImCursorPosition).toInt();
  EXPECT_LT(around.size(), ToQString(line).size() / 2);
  EXPECT_EQ(around.mid(cursor - 3, 6), ToQString(line.substr(9995, 10)));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("X"), -1, 1);
  QApplication::sendEvent(&view, &commit);
  EXPECT_TRUE(view.Text() == line.substr(0, 9997) + "X" + line.substr(10000));
}

// An input method keeps its candidate window at the caret: it hears of every move.
TEST(LogView, InputMethodIsToldWhereTheCaretWent) {
  Window w;
  TLogView& view = *w.view;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  view.SetText(text);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return QGuiApplication::focusObject() == &view; }));
  QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"an arrow key", [&] { PressKey(&view, Qt::Key_Right); }},
      {"typing", [&] { Type(&view, QStringLiteral("x")); }},
      {"a caret put by the program", [&] { view.SetSel(500, 500); }},
      {"a click", [&] { Click(view, PointAt(view, view.LineIndex(view.FirstVisibleLine()))); }},
      {"scrolling", [&] { view.ScrollLineToTop(150); }},
      {"a pre-edit",
       [&] {
         QInputMethodEvent preedit(QStringLiteral("に"), {});
         QApplication::sendEvent(&view, &preedit);
       }},
      {"undo", [&] { PressKey(&view, Qt::Key_Z, Qt::ControlModifier); }},
  };
  for (const auto& [name, step] : steps) {
    const qsizetype before = moved.count();
    step();
    EXPECT_GT(moved.count(), before) << name;
  }
}

// Text leaves the view with "\n" breaks, as it was when copied, even after the view changed or
// went; breaks of every kind come back in as CR LF.
TEST(LogView, CopiedTextHasLfBreaksAndOutlivesEditsAndTheView) {
  QClipboard* clipboard = QApplication::clipboard();
  auto view = std::make_unique<TLogView>();
  view->SetText("one\r\ntwo\rthree\nfour\r\n");
  view->SelectAll();
  view->Copy();
  const QMimeData* offered = clipboard->mimeData();
  ASSERT_NE(offered, nullptr);
  EXPECT_TRUE(offered->formats().contains(QStringLiteral("text/plain")));
  EXPECT_EQ(offered->data(QStringLiteral("text/plain")), QByteArray("one\ntwo\nthree\nfour\n"));
  EXPECT_EQ(clipboard->text(), QStringLiteral("one\ntwo\nthree\nfour\n"));

  view->SetSel(5, 12);
  view->Copy();
  view->InsertText("2");
  EXPECT_EQ(clipboard->text(), QStringLiteral("two\nthr"));
  view->SetSel(0, 7);
  view->Copy();
  view.reset();
  EXPECT_EQ(clipboard->text(), QStringLiteral("one\n2e"));

  clipboard->setText(QStringLiteral("a\nb\rc\r\nd"));
  TLogView pasted;
  pasted.Paste();
  EXPECT_EQ(pasted.Text(), "a\r\nb\r\nc\r\nd");
}

TEST(LogView, CopiedShiftJisTextIsUnicodeWithLfBreaks) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  TLogView view;
  view.SetText("\x93\xFA\x96{\r\n\x82\xA0");
  view.SelectAll();
  view.Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("日本\nあ"));
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8")),
            QStringLiteral("日本\nあ").toUtf8());
}

// The primary selection needs a display that has one: the case runs again on a virtual X
// server when the test platform has none.
TEST(LogView, SelectionsArePrimaryAndMiddleClickPastesThem) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) {
    const testing_support::ChildTestRun run = testing_support::RunThisTestOnVirtualDisplay();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    return;
  }
  Window w;
  TLogView& view = *w.view;
  view.SetText("first line\r\nsecond\r\n");
  auto primary = [&] { return clipboard->text(QClipboard::Selection); };

  // A triple click takes the line with a "\n" break.
  const QPoint inWord = PointAt(view, 2);
  Mouse(view, QEvent::MouseButtonPress, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  Mouse(view, QEvent::MouseButtonDblClick, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  EXPECT_EQ(primary(), QStringLiteral("first"));
  Mouse(view, QEvent::MouseButtonPress, inWord);
  Mouse(view, QEvent::MouseButtonRelease, inWord);
  EXPECT_EQ(primary(), QStringLiteral("first line\n"));

  // The middle button pastes it where it is clicked, with CR LF in the view.
  const QPoint atC = PointAt(view, 15);
  Mouse(view, QEvent::MouseButtonPress, atC, Qt::NoModifier, Qt::MiddleButton);
  Mouse(view, QEvent::MouseButtonRelease, atC, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(view.Text(), "first line\r\nsecfirst line\r\nond\r\n");
  EXPECT_EQ(view.CaretPosition(), 27);

  // A drag and keys change it as they go; it keeps what was selected when the text changes.
  Mouse(view, QEvent::MouseButtonPress, PointAt(view, 12));
  Mouse(view, QEvent::MouseMove, PointAt(view, 20));
  EXPECT_EQ(primary(), QStringLiteral("secfirst"));
  Mouse(view, QEvent::MouseMove, PointAt(view, 15));
  Mouse(view, QEvent::MouseButtonRelease, PointAt(view, 15));
  EXPECT_EQ(primary(), QStringLiteral("sec"));
  PressKey(&view, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(primary(), QStringLiteral("secfirst line"));
  view.SetText("other");
  EXPECT_EQ(primary(), QStringLiteral("secfirst line"));
}

// A whole reload that finds no memory for the new text leaves the text shown with all its lines:
// the line index given up while the new text was read is made again. In a child of its own,
// whose address space is limited; the bytes are the view's own mapped pages, so this holds in
// the sanitizer's build too.
void WholeReloadBeyondMemory(const std::string& path) {
  std::string content;
  for (int i = 0; i < 50000; ++i) content += "line " + std::to_string(i) + "\n";
  { std::ofstream(path, std::ios::binary) << content; }
  TLogView view;
  view.LoadFile(path, false);
  const LineNumber lines = view.StoredLineCount();
  const std::size_t middle = view.StoredLineStart(lines / 2);
  {
    // Rewritten, bigger than the memory left.
    std::ofstream out(path, std::ios::binary);
    const std::string piece(1 << 20, 'y');
    for (int i = 0; i < 160; ++i) out << piece << '\n';
  }
  testing_support::LimitAddressSpace(rlim_t{96} << 20);
  bool refused = false;
  try {
    view.LoadFile(path, false);
  } catch (const Exception&) {
    refused = true;
  }
  const bool kept = view.StoredLineCount() == lines && view.StoredLineStart(lines / 2) == middle &&
                    view.LineText(lines / 2) == QStringLiteral("line 25000") &&
                    view.StoredLineOf(middle + 3) == lines / 2 &&
                    view.Text() == AdjustLineBreaks(content);
  // Without the exit handlers: the font library's caches, made for the view, are not freed, and
  // the leak checker would count them.
  std::_Exit(refused && kept ? 0 : 1);
}

TEST(LogViewDeathTest, WholeReloadBeyondMemoryKeepsTheLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  EXPECT_EXIT(WholeReloadBeyondMemory(dir.File("log.txt")), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace toolkit
