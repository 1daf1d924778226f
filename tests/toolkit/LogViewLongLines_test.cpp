// Long lines in the log view: laid out in pieces, which must join up on screen and under the
// caret as if the line were laid out whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/LineLayouts.h"
#include "toolkit/LogView.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
namespace {

using testing_support::PressKey;

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

struct ShownView {
  TLogView view;
  explicit ShownView(const QFont* font = nullptr) {
    if (font != nullptr) view.setFont(*font);
    view.resize(420, 240);
    view.show();
    view.setFocus();
    QApplication::processEvents();
  }
};

void Click(TLogView& view, QPoint at) {
  for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
  }
}

// The second click of a double click; a press before it would be a third click, as the last
// double click was at the same place moments ago.
void DoubleClick(TLogView& view, QPoint at) {
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at),
                    view.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &event);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                      view.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &release);
}

// Where the pieces of the line start, the first one left out.
std::vector<std::size_t> PieceBorders(const TLogView& view, int line) {
  std::vector<std::size_t> borders;
  const LineLayouts& layouts = view.Layouts();
  for (int i = 1; i < layouts.PieceCount(line); ++i) borders.push_back(layouts.PieceStart(line, i));
  return borders;
}

// The characters of a one-line text as decoded from its start: where each starts, and whether
// it is a mark that joins the one before.
struct Characters {
  std::vector<std::size_t> starts;
  std::vector<bool> marks;
  explicit Characters(const std::string& text) {
    std::u16string units;
    std::vector<std::uint32_t> offsets;
    platform::AnsiToUtf16WithOffsets(text, units, offsets);
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (u > 0 && offsets[u] == offsets[u - 1]) continue;
      starts.push_back(offsets[u]);
      marks.push_back(QChar(units[u]).isMark());
    }
  }
  std::size_t IndexOf(std::size_t start) const {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), start) -
                                    starts.begin());
  }
  std::size_t LengthAt(std::size_t index, std::size_t size) const {
    return (index + 1 < starts.size() ? starts[index + 1] : size) - starts[index];
  }
};

struct LongLineCase {
  const char* name;
  unsigned codePage;
  const char* family;  // nullptr: the view's own font
  std::string text;
};

// At every border between pieces the line goes on where it left off: x grows by no more than a
// character or a tab, Left, Shift+Left and a click land where they would in a whole line, and a
// caret asked one byte inside a character lands on its start.
TEST(LogViewLongLines, PiecesJoinUpAtEveryBorder) {
  const LongLineCase cases[] = {
      {"tabs", platform::kCodePageUtf8, nullptr, Repeat("a\tb\t", 3000)},
      {"Japanese in UTF-8", platform::kCodePageUtf8, nullptr, "x" + Repeat("\xE4\xBA\x9C", 5000)},
      {"Shift-JIS 亜", platform::kCodePageShiftJis, nullptr, "x" + Repeat("\x88\x9F", 5000)},
      {"Shift-JIS ＝", platform::kCodePageShiftJis, nullptr, "x" + Repeat("\x81\x81", 5000)},
      {"combining marks", platform::kCodePageUtf8, nullptr, Repeat("e\xCC\x81\xCC\xA3o", 2500)},
      {"proportional font", platform::kCodePageUtf8, "DejaVu Sans",
       Repeat("AVAWaTo ffi fl\tWiki, ", 600)},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedCodePage page(c.codePage);
    QFont font;
    if (c.family != nullptr) font = QFont(QString::fromLatin1(c.family), 11);
    ShownView shown(c.family != nullptr ? &font : nullptr);
    TLogView& view = shown.view;
    view.SetText(c.text + "\r\nshort");
    const Characters characters(c.text);
    const std::vector<std::size_t> borders = PieceBorders(view, 0);
    ASSERT_GE(borders.size(), 8u);
    const QFontMetrics metrics(view.font());
    const int mostStep = 8 * metrics.horizontalAdvance(u' ') + 2 * metrics.height();

    for (const std::size_t border : borders) {
      SCOPED_TRACE(border);
      const std::size_t index = characters.IndexOf(border);
      ASSERT_LT(index, characters.starts.size());
      ASSERT_EQ(characters.starts[index], border) << "a piece starts inside a character";
      EXPECT_FALSE(characters.marks[index]) << "a piece starts on a mark";
      std::size_t grapheme = index - 1;
      while (grapheme > 0 && characters.marks[grapheme]) --grapheme;

      const int xBefore = view.RectAt(characters.starts[grapheme]).left();
      const int xBorder = view.RectAt(border).left();
      EXPECT_LT(xBefore, xBorder);
      EXPECT_LE(xBorder - xBefore, mostStep);

      const auto at = [&](std::size_t position) { return static_cast<int>(position); };
      view.SetSel(at(border), at(border));
      PressKey(&view, Qt::Key_Left);
      EXPECT_EQ(view.CaretPosition(), at(characters.starts[grapheme]));
      view.SetSel(at(border), at(border));
      PressKey(&view, Qt::Key_Left, Qt::ShiftModifier);
      EXPECT_EQ(view.SelStart(), at(characters.starts[grapheme]));
      EXPECT_EQ(view.SelEnd(), at(border));

      for (const std::size_t i : {index - 1, index}) {
        if (characters.LengthAt(i, c.text.size()) < 2) continue;
        view.SetSel(at(characters.starts[i]) + 1, at(characters.starts[i]) + 1);
        EXPECT_EQ(view.CaretPosition(), at(characters.starts[i]));
      }

      // A click on the left part of the character at the border puts the caret in front of it.
      view.SetSel(at(border), at(border));
      const QRect rect = view.RectAt(border);
      const int next = view.RectAt(characters.starts[index + 1]).left();
      Click(view, QPoint(rect.left() + (next - rect.left()) / 4, rect.center().y()));
      EXPECT_EQ(view.CaretPosition(), at(border));
    }
    for (int i = 0; i < view.Layouts().PieceCount(0); ++i) {
      EXPECT_FALSE(view.Layouts().PieceAt(0, i)->text.contains(QChar::ReplacementCharacter)) << i;
    }
  }
}

// Control characters take room in a long line as in a short one: each character stands to the
// right of the one before it, a click on a character puts the caret in front of it, and across
// piece borders the steps go on as inside a piece.
TEST(LogViewLongLines, ControlCharactersTakeRoomInPieces) {
  ShownView shown;
  TLogView& view = shown.view;
  const std::string head =
      "ab\x01\x1F"
      "cd\x7F"
      "e";
  for (const int repeats : {0, 400}) {
    SCOPED_TRACE(repeats);
    const std::string text = head + Repeat("w\x01", repeats);
    view.SetText(text);
    view.SetSel(0, 0);
    const auto x = [&](std::size_t position) { return view.RectAt(position).left(); };
    for (std::size_t i = 0; i < head.size(); ++i) {
      ASSERT_LT(x(i), x(i + 1)) << i;
      Click(view, QPoint(x(i) + (x(i + 1) - x(i)) / 4, view.RectAt(i).center().y()));
      EXPECT_EQ(view.CaretPosition(), static_cast<int>(i));
    }
    for (std::size_t i = head.size() + 2; i < text.size(); ++i) {
      EXPECT_NEAR(x(i + 1) - x(i), x(i - 1) - x(i - 2), 1) << i;
    }
  }
}

// Typing at a place one byte inside a double-byte character puts the new one in front of it.
TEST(LogViewLongLines, TypingInsideAShiftJisCharacterKeepsItWhole) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  ShownView shown;
  TLogView& view = shown.view;
  const std::string text = "x" + Repeat("\x88\x9F", 5000);
  view.SetText(text);
  for (const std::size_t border : PieceBorders(view, 0)) {
    view.SetText(text);
    view.SetSel(static_cast<int>(border) + 1, static_cast<int>(border) + 1);
    PressKey(&view, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    EXPECT_EQ(view.Text(), text.substr(0, border) + "A" + text.substr(border)) << border;
  }
}

// Words of a long line are words whole where a piece border cuts them.
TEST(LogViewLongLines, WordsStayWholeAcrossPieceBorders) {
  std::string text;
  for (int i = 0; text.size() < 12000; ++i) text += std::string(3 + i % 13, 'a' + i % 26) + " ";
  ShownView shown;
  TLogView& view = shown.view;
  view.SetText(text);
  int checked = 0;
  for (const std::size_t border : PieceBorders(view, 0)) {
    if (text[border] == ' ' || text[border - 1] == ' ') continue;
    SCOPED_TRACE(border);
    const std::size_t start = text.rfind(' ', border) + 1;
    const std::size_t end = text.find(' ', border);
    const auto at = [](std::size_t position) { return static_cast<int>(position); };

    view.SetSel(at(start), at(start));
    PressKey(&view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPosition(), at(end + 1));
    view.SetSel(at(end), at(end));
    PressKey(&view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPosition(), at(start));

    view.SetSel(at(border), at(border));
    const QRect rect = view.RectAt(border);
    ASSERT_TRUE(view.viewport()->rect().contains(rect.center())) << rect.left();
    const int next = view.RectAt(border + 1).left();
    DoubleClick(view, QPoint(rect.left() + (next - rect.left()) / 4, rect.center().y()));
    EXPECT_EQ(view.SelectedText(), text.substr(start, end - start));
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

// With the scroll bar at its end, the end of the widest line stands in the right part of the
// view: measured, not estimated, and reachable however wide the line.
TEST(LogViewLongLines, HorizontalRangeEndsAtTheWidestLine) {
  struct Case {
    const char* name;
    std::string line;
  };
  const Case cases[] = {
      {"300 Japanese characters", Repeat("\xE4\xBA\x9C", 300)},
      {"a line of 3 MB", Repeat("word ", 600 * 1000)},
      {"tabs wider than an int counts", std::string(std::size_t{40} << 20, '\t')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownView shown;
    TLogView& view = shown.view;
    view.SetText("first\r\n" + c.line + "\r\nlast");
    view.viewport()->repaint();
    QApplication::processEvents();
    QScrollBar* bar = view.horizontalScrollBar();
    bar->setValue(bar->maximum());
    const std::size_t end = view.StoredLineEnd(1);
    const int x = view.RectAt(end).left();
    EXPECT_GT(x, view.viewport()->width() / 2);
    EXPECT_LT(x, view.viewport()->width());
    // The piece that holds the end is drawn where the caret is.
    view.SetSel(static_cast<int>(end), static_cast<int>(end));
    view.viewport()->repaint();
    EXPECT_EQ(view.RectAt(end).left(), x);
    EXPECT_EQ(bar->value(), bar->maximum());
  }
}

// Lines far below the top are far below it, however many there are.
TEST(LogViewLongLines, RectsOfLinesFarBelowStayBelow) {
  QFont font;
  font.setPixelSize(1100);
  ShownView shown(&font);
  TLogView& view = shown.view;
  view.SetText(Repeat("\r\n", 2000 * 1000));
  ASSERT_GT(static_cast<double>(view.StoredLineCount()) * QFontMetrics(font).height(), 2.2e9);
  EXPECT_GT(view.RectAt(view.StoredSize()).top(), view.viewport()->height());
  EXPECT_LT(view.RectAt(0).top(), view.viewport()->height());
}

// Edits of a long line measure it again from the piece before the change only; it must come
// out as a line measured whole. Random edits with a fresh seed on every run; the seed is printed.
TEST(LogViewLongLines, LinesMeasuredAgainAfterEditsAgreeWithFreshOnes) {
  const std::vector<unsigned> seeds = {std::random_device{}()};
  const std::string inserts[] = {"a", "\t", "word ", "\xE4\xBA\x9C", "\xCC\x81", "\t\t", ""};
  for (const unsigned seed : seeds) {
    std::cout << "seed " << seed << "\n";
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    ShownView shown;
    TLogView& view = shown.view;
    view.SetText("head\r\n" + Repeat("some\tlog words \xE6\x97\xA5\xE6\x9C\xAC ", 400) +
                 "\r\ntail");
    for (int step = 0; step < 40; ++step) {
      view.Layouts().LineWidth(1);
      const std::size_t start = view.StoredLineStart(1);
      const std::size_t length = view.StoredLineEnd(1) - start;
      const auto at = static_cast<int>(start + random() % (length + 1));
      const int removed = static_cast<int>(random() % 3);
      view.SetSel(at, std::min(at + removed, static_cast<int>(start + length)));
      view.InsertText(inserts[random() % std::size(inserts)]);

      TextStore fresh;
      fresh.Assign(view.Text());
      LineLayouts measured(fresh);
      measured.SetFont(view.font());
      const LineLayouts& kept = view.Layouts();
      ASSERT_EQ(kept.PieceCount(1), measured.PieceCount(1)) << "step " << step;
      for (int i = 0; i < measured.PieceCount(1); ++i) {
        ASSERT_EQ(kept.PieceStart(1, i), measured.PieceStart(1, i)) << "step " << step;
      }
      ASSERT_EQ(kept.LineWidth(1), measured.LineWidth(1)) << "step " << step;
      const std::size_t last = measured.PieceStart(1, measured.PieceCount(1) - 1);
      ASSERT_EQ(kept.XOf(1, last), measured.XOf(1, last)) << "step " << step;
    }
  }
}

// A piece handed out stays valid while others are laid out, and the caret's line is not laid
// out again because others were.
TEST(LogViewLongLines, PiecesAreSharedAndTheCaretLineKept) {
  TextStore store;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
  store.Assign(text);
  LineLayouts layouts(store);
  layouts.SetFont(QFont());
  layouts.KeepLine(7);
  const LineLayouts::PiecePtr kept = layouts.PieceAt(7, 0);
  const LineLayouts::PiecePtr held = layouts.PieceAt(8, 0);
  for (int line = 100; line < 3000; ++line) layouts.PieceAt(line, 0);
  EXPECT_EQ(layouts.PieceAt(7, 0).get(), kept.get());
  EXPECT_EQ(held->text, QStringLiteral("line 8"));
}

// Pre-edit text shows on the caret's line; the other lines keep their layouts.
TEST(LogViewLongLines, InputMethodLaysOutOnlyTheCaretLineAgain) {
  ShownView shown;
  TLogView& view = shown.view;
  view.SetText("one\r\ntwo\r\nthree\r\nfour");
  view.viewport()->repaint();
  const LineLayouts::PiecePtr other = view.Layouts().PieceAt(2, 0);
  QInputMethodEvent preedit(QStringLiteral("にほ"), {});
  QApplication::sendEvent(&view, &preedit);
  view.viewport()->repaint();
  EXPECT_EQ(view.Layouts().PieceAt(2, 0).get(), other.get());
}

// A caret put behind the last line scrolls the view to the end of its range, as the follow
// rules' Always top and Always bottom leave it.
TEST(LogViewScrolling, CaretAtTheEndScrollsToTheEndOfTheRange) {
  for (const int height : {240, 241, 250, 255, 300}) {
    ShownView shown;
    TLogView& view = shown.view;
    view.resize(420, height);
    QApplication::processEvents();
    view.SetText(Repeat("log line\r\n", 200));
    view.AppendLine("[ EOF ]");
    EXPECT_EQ(view.FirstVisibleLine(), view.verticalScrollBar()->maximum()) << height;
  }
}

}  // namespace
}  // namespace toolkit
