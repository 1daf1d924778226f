// The log view against the memo on a plain text widget it replaces: the same reloads, edits,
// caret moves and scrolls go through both, and everything a user can see must agree after every
// step. Reloads run the follow engine's sequence of memo operations under each cursor policy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/LogPieces.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/core/LineBreaks.h"
#include "toolkit/core/Trim.h"

namespace {

using testing_support::PressKey;
using toolkit::TLogView;
using toolkit::TMemo;

enum Policy { kTop = 0, kBottom = 1, kFix = 2 };

// What a user sees of the log view, its last-line view and the line count, in characters.
struct Seen {
  QString text;
  int lineCount = 0;
  int caretLine = 0, caretColumn = 0, anchorLine = 0, anchorColumn = 0;
  int firstVisibleLine = 0;
  bool focused = false;
  QString lastLine;
  int savedCaretLine = 0;
  // How far the view can scroll decides where a scroll stops; shown when they differ.
  int scrollMaximum = 0;
  int viewportHeight = 0;
  bool operator==(const Seen& other) const {
    // Where the end of the text lets a view stop is each widget's own; short of that end the
    // first visible line must agree.
    const bool sameFirst = firstVisibleLine == other.firstVisibleLine ||
                           firstVisibleLine == scrollMaximum ||
                           other.firstVisibleLine == other.scrollMaximum;
    return sameFirst && std::tie(text, lineCount, caretLine, caretColumn, anchorLine, anchorColumn,
                                 focused, lastLine, savedCaretLine) ==
                            std::tie(other.text, other.lineCount, other.caretLine,
                                     other.caretColumn, other.anchorLine, other.anchorColumn,
                                     other.focused, other.lastLine, other.savedCaretLine);
  }
};

std::string Describe(const Seen& s) {
  std::ostringstream out;
  out << "lines " << s.lineCount << " caret " << s.caretLine << ":" << s.caretColumn << " anchor "
      << s.anchorLine << ":" << s.anchorColumn << " first " << s.firstVisibleLine << " focus "
      << s.focused << " saved " << s.savedCaretLine << " scroll max " << s.scrollMaximum
      << " viewport " << s.viewportHeight << " last '" << s.lastLine.toStdString() << "' text "
      << s.text.size() << " units";
  if (s.text.size() < 200) out << " '" << s.text.toStdString() << "'";
  return out.str();
}

// Both widgets show text that does not decode as U+FFFD; the old one turns it into '?' when
// asked for bytes under Shift-JIS. Line breaks read as "\n".
QString Normalized(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1 ||
        u == u'?') {
      c = QChar::ReplacementCharacter;
    }
  }
  return text;
}

// A log view and its last-line view, in a window of their own, as the main window has them.
template <class View>
struct Pane {
  QWidget window;
  View* log = new View(&window);
  TMemo* last = new TMemo(&window);
  int savedCaretLine = 0;

  Pane() {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(log, 1);
    column->addWidget(last);
    window.resize(400, 300);
    window.show();
  }

  // The follow engine's reload, step by step.
  void Reload(std::string text, int policy) {
    savedCaretLine = log->LineFromChar(log->SelStart());
    if (policy == kBottom) {
      const std::string_view kept = toolkit::TrimControlBytes(text);
      text = std::string(kept);
    }
    log->ReplaceText(std::move(text));
    log->AppendLine("[ EOF ]");
    if (policy == kFix) {
      log->ScrollLineToTop(savedCaretLine > 0 ? savedCaretLine - 1 : 0);
      const int start = log->LineIndex(savedCaretLine);
      if (start != -1) log->SetSel(start, start);
      log->setFocus();
    }
    last->Clear();
    last->AppendLine(log->Line(log->LineCount() - 2));
  }
};

// Line and column (in UTF-16 units) of a position, for each widget.
std::pair<int, int> LineAndColumn(const TMemo& memo, int position) {
  const QTextBlock block = memo.document()->findBlock(position);
  return {block.blockNumber(), position - block.position()};
}

std::pair<int, int> LineAndColumn(const TLogView& view, int position) {
  const int line = view.LineFromChar(position);
  const std::string before =
      view.Bytes(view.StoredLineStart(line), static_cast<std::size_t>(position));
  return {line, static_cast<int>(toolkit::ToQString(before).size())};
}

// The position of a line and column, for each widget.
int PositionOf(const TMemo& memo, int line, int column) {
  const QTextBlock block = memo.document()->findBlockByNumber(line);
  return block.position() + std::min(column, block.length() - 1);
}

int PositionOf(const TLogView& view, int line, int column) {
  const std::string bytes = view.Bytes(view.StoredLineStart(line), view.StoredLineEnd(line));
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  platform::AnsiToUtf16WithOffsets(bytes, units, offsets);
  const auto unit = static_cast<std::size_t>(std::min<int>(column, static_cast<int>(units.size())));
  return static_cast<int>(view.StoredLineStart(line) + offsets[unit]);
}

Seen SeenIn(Pane<TMemo>& pane) {
  TMemo& memo = *pane.log;
  const QTextCursor cursor = memo.textCursor();
  const auto [caretLine, caretColumn] = LineAndColumn(memo, cursor.position());
  const auto [anchorLine, anchorColumn] = LineAndColumn(memo, cursor.anchor());
  return {Normalized(memo.toPlainText()),
          memo.LineCount(),
          caretLine,
          caretColumn,
          anchorLine,
          anchorColumn,
          memo.FirstVisibleLine(),
          memo.hasFocus(),
          Normalized(toolkit::ToQString(pane.last->Text())),
          pane.savedCaretLine,
          memo.verticalScrollBar()->maximum(),
          memo.viewport()->height()};
}

Seen SeenIn(Pane<TLogView>& pane) {
  TLogView& view = *pane.log;
  const auto [caretLine, caretColumn] = LineAndColumn(view, view.CaretPosition());
  const auto [anchorLine, anchorColumn] = LineAndColumn(view, view.AnchorPosition());
  return {Normalized(toolkit::ToQString(view.Text())),
          view.LineCount(),
          caretLine,
          caretColumn,
          anchorLine,
          anchorColumn,
          view.FirstVisibleLine(),
          view.hasFocus(),
          Normalized(toolkit::ToQString(pane.last->Text())),
          pane.savedCaretLine,
          view.verticalScrollBar()->maximum(),
          view.viewport()->height()};
}

void RunAgainstTheOracle(unsigned codePage, unsigned seed, int steps) {
  testing_support::ScopedCodePage page(codePage);
  std::mt19937 random(seed);
  const auto below = [&](std::size_t n) {
    return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::vector<std::string> pieces = testing_support::LogPieces(codePage);
  Pane<TMemo> oracle;
  Pane<TLogView> view;
  QWidget elsewhere;
  elsewhere.show();
  QApplication::processEvents();

  std::string content;
  int policy = kTop;
  int reloads = 0;
  for (int step = 0; step < steps; ++step) {
    const std::size_t action = below(20);
    std::string note;
    bool reload = false;
    if (action < 7) {
      const std::size_t count = 1 + below(8);
      for (std::size_t i = 0; i < count; ++i) content += pieces[below(pieces.size())];
      note = "grow";
      reload = true;
    } else if (action == 7 && !content.empty()) {
      content[below(content.size())] = pieces[below(pieces.size())].front();
      note = "rewrite";
      reload = true;
    } else if (action == 8) {
      content.resize(below(content.size() + 1));
      note = "truncate";
      reload = true;
    } else if (action == 9) {
      content += "  \r\n\r\n\t";
      note = "blank tail";
      reload = true;
    } else if (action == 10) {
      policy = static_cast<int>(below(3));
      note = "policy " + std::to_string(policy);
    } else if (action <= 12) {  // the caret put somewhere, or a selection made
      const int lines = std::max(1, view.log->StoredLineCount());
      const int aLine = static_cast<int>(below(static_cast<std::size_t>(lines)));
      const int aColumn = static_cast<int>(below(40));
      const int bLine =
          action == 11 ? aLine : static_cast<int>(below(static_cast<std::size_t>(lines)));
      const int bColumn = action == 11 ? aColumn : static_cast<int>(below(40));
      // The view's columns decide, so that both stand on the same character.
      const auto [al, ac] = LineAndColumn(*view.log, PositionOf(*view.log, aLine, aColumn));
      const auto [bl, bc] = LineAndColumn(*view.log, PositionOf(*view.log, bLine, bColumn));
      oracle.log->SetSel(PositionOf(*oracle.log, al, ac), PositionOf(*oracle.log, bl, bc));
      view.log->SetSel(PositionOf(*view.log, al, ac), PositionOf(*view.log, bl, bc));
      note = "select";
    } else if (action == 13) {  // the user types, starts a line, deletes
      // Under Shift-JIS a deletion can bring a lone lead byte next to a byte it pairs with, and
      // the bytes then read as one character, where the old widget keeps two: deletions are
      // compared under UTF-8 only.
      const int keys[] = {Qt::Key_A, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete};
      const int key = keys[below(codePage == platform::kCodePageShiftJis ? 2 : 4)];
      // A digit never completes a double-byte character left open before the caret.
      const QString text = key == Qt::Key_A ? QStringLiteral("0") : QString();
      for (QWidget* w : {static_cast<QWidget*>(oracle.log), static_cast<QWidget*>(view.log)}) {
        PressKey(w, key, Qt::NoModifier, text);
      }
      note = "key " + std::to_string(key);
    } else if (action == 14) {  // the caret moved by keys
      const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
      const int key = keys[below(4)];
      const Qt::KeyboardModifiers modifiers =
          (below(2) ? Qt::ShiftModifier : Qt::NoModifier) |
          (below(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
      PressKey(oracle.log, key, modifiers);
      PressKey(view.log, key, modifiers);
      note = "move " + std::to_string(key);
    } else if (action == 15) {
      elsewhere.activateWindow();
      elsewhere.setFocus();
      note = "focus elsewhere";
    } else if (action == 16) {
      const int line = static_cast<int>(below(60));
      oracle.log->ScrollLineToTop(line);
      view.log->ScrollLineToTop(line);
      note = "scroll";
    } else {
      note = "reload unchanged";
      reload = true;
    }
    if (content.size() > 12000) content.erase(0, content.size() / 2);
    if (reload) {
      std::string text = content.substr(0, content.find('\0'));
      toolkit::AdjustLineBreaksInPlace(text);
      oracle.Reload(text, policy);
      view.Reload(text, policy);
      ++reloads;
    }
    QApplication::processEvents();
    const Seen expected = SeenIn(oracle);
    const Seen actual = SeenIn(view);
    ASSERT_EQ(actual, expected) << "step " << step << " (" << note << ", policy " << policy
                                << ")\n view:   " << Describe(actual)
                                << "\n oracle: " << Describe(expected);
  }
  EXPECT_GT(reloads, steps / 4);
}

TEST(LogViewOracle, Utf8Logs) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    RunAgainstTheOracle(platform::kCodePageUtf8, seed, 200);
  }
}

TEST(LogViewOracle, ShiftJisLogs) {
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    RunAgainstTheOracle(platform::kCodePageShiftJis, seed, 200);
  }
}

}  // namespace
