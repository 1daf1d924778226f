// The log view against the memo on a plain text widget it replaces: the random driver writes a
// followed file and works in both, and everything a user can see must agree after every step.
// The view loads the file as the follow engine does; the memo through the whole load it had.
// After every reload both must hold the text the rules give for the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileReading.h"
#include "tests/support/KeyPresses.h"
#include "tests/support/RandomLogDriver.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserSteps.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/core/LineBreaks.h"
#include "toolkit/core/Trim.h"
#include "toolkit/core/ViewText.h"

namespace {

// Whether a Shift-JIS lead byte of the text takes a CR or an LF along as its second byte.
bool LeadTakesABreak(std::string_view text) {
  if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (!platform::IsLeadByte(static_cast<unsigned char>(text[i]))) continue;
    if (text[i + 1] == '\r' || text[i + 1] == '\n') return true;
    ++i;
  }
  return false;
}

using testing_support::ApplyTo;
using testing_support::DriverCoverage;
using testing_support::kPolicyBottom;
using testing_support::kPolicyFix;
using testing_support::LineAndColumn;
using testing_support::PositionOf;
using testing_support::UserStep;
using toolkit::TLogView;
using toolkit::TMemo;

// What a user sees of the log view, its last-line view and the line count, in characters.
struct Seen {
  QString text;
  std::int64_t lineCount = 0;
  int caretLine = 0, caretColumn = 0, anchorLine = 0, anchorColumn = 0;
  std::int64_t firstVisibleLine = 0;
  bool focused = false;
  QString lastLine;
  int savedCaretLine = 0;
  QString clipboard;
  int scrollMaximum = 0;
  bool operator==(const Seen& other) const {
    return std::tie(text, lineCount, caretLine, caretColumn, anchorLine, anchorColumn,
                    firstVisibleLine, focused, lastLine, savedCaretLine, clipboard) ==
           std::tie(other.text, other.lineCount, other.caretLine, other.caretColumn,
                    other.anchorLine, other.anchorColumn, other.firstVisibleLine, other.focused,
                    other.lastLine, other.savedCaretLine, other.clipboard);
  }
};

std::string Describe(const Seen& s) {
  std::ostringstream out;
  out << "lines " << s.lineCount << " caret " << s.caretLine << ":" << s.caretColumn << " anchor "
      << s.anchorLine << ":" << s.anchorColumn << " first " << s.firstVisibleLine << " focus "
      << s.focused << " saved " << s.savedCaretLine << " scroll max " << s.scrollMaximum
      << " clipboard " << s.clipboard.size() << " units, last '"
      << s.lastLine.left(80).toStdString() << "' text " << s.text.size() << " units";
  if (s.text.size() < 200) out << " '" << s.text.toStdString() << "'";
  return out.str();
}

// Line breaks read as "\n"; what the old widget turns into '?' when asked for bytes under
// Shift-JIS reads as U+FFFD, as it shows.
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

// The whole load the memo had: the file read in one piece, cut at its first NUL, its lines
// checked against the limit, its line breaks made CR LF.
std::string WholeLoad(const std::string& path) {
  std::string text = platform::ReadFileShared(path);
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  toolkit::CheckViewLineLengths(text);
  toolkit::AdjustLineBreaksInPlace(text);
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
    if constexpr (std::is_same_v<View, TMemo>) log->SetScrollBars(TMemo::ScrollBars::Both);
    // One font that holds every character shown, so that no line of either widget grows taller
    // for a fallback font.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    log->setFont(font);
    window.resize(400, 300);
    window.show();
  }

  // The follow engine's reload, step by step; `caretLine` is the line Fix keeps.
  void Reload(const std::string& path, int policy, int caretLine) {
    savedCaretLine = caretLine;
    if constexpr (std::is_same_v<View, TLogView>) {
      log->LoadFile(path, policy == kPolicyBottom);
    } else {
      std::string text = WholeLoad(path);
      if (policy == kPolicyBottom) text = std::string(toolkit::TrimControlBytes(text));
      log->ReplaceText(std::move(text));
    }
    log->AppendLine("[ EOF ]");
    if (policy == kPolicyFix) {
      log->ScrollLineToTop(savedCaretLine > 0 ? savedCaretLine - 1 : 0);
      const auto start = log->LineIndex(savedCaretLine);
      if (start != -1) log->SetSel(start, start);
      log->setFocus();
    }
    last->Clear();
    last->AppendLine(log->Line(log->LineCount() - 2));
  }
};

Seen SeenIn(Pane<TMemo>& pane, const QString& clipboard) {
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
          Normalized(clipboard),
          memo.verticalScrollBar()->maximum()};
}

Seen SeenIn(Pane<TLogView>& pane, const QString& clipboard) {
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
          Normalized(clipboard),
          view.verticalScrollBar()->maximum()};
}

class OracleTarget : public testing_support::DriverTarget {
 public:
  OracleTarget() {
    FitTheSameLines();
    elsewhere_.show();
    QApplication::clipboard()->clear();
    QApplication::processEvents();
  }

  void Reload(const std::string& path, int policy) override {
    typing_ = false;
    // Where the memo numbers lines apart from the view, Fix keeps the view's line in both.
    const int caretLine = view_.log->LineFromChar(view_.log->SelStart());
    oracle_.Reload(path, policy, caretLine);
    view_.Reload(path, policy, caretLine);
    memoAstray_ = false;
  }

  void Apply(const UserStep& step) override {
    const bool upOrDown = step.kind == UserStep::kKey && !(step.modifiers & Qt::ControlModifier) &&
                          (step.key == Qt::Key_Up || step.key == Qt::Key_Down);
    // A step that moves the caret or edits gives both widgets the column Up and Down keep; one
    // that leaves caret, anchor and text as they were (a scroll, focus moving away, Delete at
    // the end) leaves the column the memo forgot forgotten.
    const bool forgot = followed_;
    const int caret = view_.log->CaretPosition();
    const int anchor = view_.log->AnchorPosition();
    const std::string text = view_.log->Text();
    if (!upOrDown && !memoAstray_) followed_ = false;
    ApplyStep(step, text);
    if (view_.log->CaretPosition() == caret && view_.log->AnchorPosition() == anchor &&
        view_.log->Text() == text) {
      followed_ = followed_ || forgot;
    }
  }

  // `before` is the view's text before the step.
  void ApplyStep(const UserStep& step, const std::string& before) {
    if (step.kind == UserStep::kKey && step.key == Qt::Key_Z) {
      UndoTheEdit(step);
      return;
    }
    // Kept also while the lines are apart: an undo after them takes back an edit made then.
    textBeforeStep_ = before;
    // Characters typed one after another are one undo step in the view; scrolling and focus
    // moving away between them leave the caret where it was and do not end the run.
    const bool typing = step.kind == UserStep::kKey && !step.text.isEmpty() &&
                        !(step.modifiers & Qt::ControlModifier);
    const bool keepsTheRun = step.kind == UserStep::kScroll || step.kind == UserStep::kWheel ||
                             step.kind == UserStep::kFocusElsewhere;
    if (!keepsTheRun) {
      if (!typing || !typing_) textBeforeTyping_ = textBeforeStep_;
      typing_ = typing;
    }
    if (memoAstray_) {
      // Lines apart: the step goes to both as it is, and the view is held to the rules alone.
      ApplyTo(*oracle_.log, step, *view_.log, elsewhere_);
      ApplyTo(*view_.log, step, *view_.log, elsewhere_);
      return;
    }
    const bool edits = step.kind == UserStep::kInputMethod ||
                       (step.kind == UserStep::kKey && step.key != Qt::Key_C &&
                        (!step.text.isEmpty() || step.modifiers == Qt::ControlModifier ||
                         step.key == Qt::Key_Backspace || step.key == Qt::Key_Delete ||
                         step.key == Qt::Key_Return));
    if (edits && EditNextToUndecodableBytes()) {
      // Under Shift-JIS the view edits bytes: a lone lead byte pairs with the byte that comes
      // next to it, where the memo keeps its replacement character apart. The view's text is
      // held to the bytes around the edit alone, and the memo follows.
      if (step.kind == UserStep::kInputMethod) {
        ApplyTo(*view_.log, step, *view_.log, elsewhere_);
      } else {
        testing_support::PressKey(view_.log, step.key, step.modifiers, step.text);
      }
      Follow();
      return;
    }
    if (step.kind == UserStep::kKey &&
        (step.key == Qt::Key_PageUp || step.key == Qt::Key_PageDown)) {
      PageTheView(step);
      return;
    }
    if (step.kind == UserStep::kKey && (step.key == Qt::Key_Up || step.key == Qt::Key_Down)) {
      if (step.modifiers & Qt::ControlModifier) {
        ScrollTheView(step);
        return;
      }
      const int line = view_.log->LineFromChar(view_.log->CaretPosition());
      const int edge = step.key == Qt::Key_Up ? 0 : view_.log->StoredLineCount() - 1;
      if (line == edge) {
        MoveBeyondTheEdge(step);
        return;
      }
      MoveALine(step);
      return;
    }
    const bool nextToCutUtf8 = edits && NextToReplacementCharacters();
    // The clipboard is one for both: each widget's copy is taken before the other's.
    ApplyTo(*oracle_.log, step, *view_.log, elsewhere_);
    oracleClipboard_ = QApplication::clipboard()->text();
    ApplyTo(*view_.log, step, *view_.log, elsewhere_);
    viewClipboard_ = QApplication::clipboard()->text();
    if (nextToCutUtf8) HoldToTheBytesAfterTheEdit();
  }

  // Whether the caret's or the anchor's line or a line next to them shows bytes that do not
  // decode.
  bool NextToReplacementCharacters() const {
    const TLogView& view = *view_.log;
    for (int position : {view.CaretPosition(), view.AnchorPosition()}) {
      const int line = view.LineFromChar(position);
      for (int near = std::max(0, line - 1); near <= line + 1 && near < view.StoredLineCount();
           ++near) {
        if (view.LineText(near).contains(QChar::ReplacementCharacter)) return true;
      }
    }
    return false;
  }

  // The view edits bytes: cut UTF-8 sequences that an edit brings together decode anew (E3 and
  // 83 apart are two replacement characters, E3 83 is one), where the memo keeps the characters
  // it had. Where the texts then differ, they must agree with each run of replacement
  // characters counted as one, and so must the caret; the memo then takes the view's text.
  void HoldToTheBytesAfterTheEdit() {
    const QString view = Normalized(toolkit::ToQString(view_.log->Text()));
    const QString memo = Normalized(oracle_.log->toPlainText());
    if (view == memo) return;
    Check(RunsOfReplacementsAsOne(view) == RunsOfReplacementsAsOne(memo),
          "an edit next to cut UTF-8: the text, runs of replacement characters as one");
    const auto [viewLine, viewColumn] = LineAndColumn(*view_.log, view_.log->CaretPosition());
    const auto [memoLine, memoColumn] =
        LineAndColumn(*oracle_.log, oracle_.log->textCursor().position());
    // A caret inside such a run stands at its start in the view, which never leaves the caret
    // inside a character.
    const auto before = [](const QString& line, int column) {
      QString head = line.left(column);
      if (column < line.size() && line[column] == QChar::ReplacementCharacter) {
        while (!head.isEmpty() && head.back() == QChar::ReplacementCharacter) head.chop(1);
      }
      return RunsOfReplacementsAsOne(head).size();
    };
    Check(viewLine == memoLine &&
              before(view_.log->LineText(viewLine), viewColumn) ==
                  before(oracle_.log->document()->findBlockByNumber(memoLine).text(), memoColumn),
          "an edit next to cut UTF-8: the caret, runs of replacement characters as one");
    Follow();
  }

  // Whether a line the memo has laid out is taller than a line of plain letters in its font.
  bool MemoHasTallerLines() const {
    const QTextDocument& document = *oracle_.log->document();
    QTextLayout plain(QStringLiteral("x"), document.defaultFont());
    plain.beginLayout();
    QTextLine line = plain.createLine();
    line.setLineWidth(1000);
    const qreal height = line.height();
    plain.endLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      const QTextLayout& layout = *block.layout();
      for (int i = 0; i < layout.lineCount(); ++i) {
        if (layout.lineAt(i).height() > height) return true;
      }
    }
    return false;
  }

  static QString RunsOfReplacementsAsOne(const QString& text) {
    QString out;
    for (QChar c : text) {
      if (c == QChar::ReplacementCharacter && !out.isEmpty() && out.back() == c) continue;
      out += c;
    }
    return out;
  }

  bool Compare(const std::string& note, const std::string* expected, bool withMarker) override {
    QApplication::processEvents();
    Seen wanted = SeenIn(oracle_, oracleClipboard_);
    const Seen actual = SeenIn(view_, viewClipboard_);
    bool same = !stepFailed_;
    stepFailed_ = false;
    if (memoAstray_ && !LeadTakesABreak(view_.log->Text())) {
      // The pair is gone: the memo takes the view's text and places again, to be compared from
      // the next step on.
      Follow();
      oracle_.last->SetText(view_.last->Text());
      memoAstray_ = false;
      return same;
    }
    if (LeadTakesABreak(view_.log->Text())) {
      // The memo ends a line at every CR and LF; the view, as the line-break pass, not at one
      // that a Shift-JIS lead byte takes along. Such a text is held to the rules alone, and the
      // memo follows the view once the text has no such pair.
      memoAstray_ = true;
      if (expected == nullptr) return same;
      const std::string text = view_.log->Text();
      const bool viewRight = (withMarker ? text : text.substr(0, expected->size())) == *expected;
      EXPECT_TRUE(viewRight) << note << ": the view's text\n"
                             << testing::PrintToString(text) << "\n expected\n"
                             << testing::PrintToString(*expected);
      return same && viewRight;
    }
    // How far each can scroll differs in two cases only. A text one line taller than the whole
    // lines in sight does not scroll in the memo at all (its last line is partly in sight),
    // where the view scrolls until that line is whole. And a line of the memo grows taller
    // where a fallback font draws a character (here the ones beyond U+FFFF and the replacement
    // character of bytes that do not decode), where the view's lines keep one height. Then the
    // first visible lines are compared up to the smaller of the two ranges, and the memo takes
    // the view's.
    if (wanted.scrollMaximum != actual.scrollMaximum) {
      const bool nearlyFits = wanted.scrollMaximum == 0 && actual.scrollMaximum == 1;
      const bool fallback = MemoHasTallerLines();
      EXPECT_TRUE(nearlyFits || fallback)
          << note << ": scroll ranges " << actual.scrollMaximum << " and " << wanted.scrollMaximum;
      same = same && (nearlyFits || fallback);
      const std::int64_t range = std::min<std::int64_t>(wanted.scrollMaximum, actual.scrollMaximum);
      same = same &&
             std::min(actual.firstVisibleLine, range) == std::min(wanted.firstVisibleLine, range);
      wanted.firstVisibleLine = actual.firstVisibleLine;
      oracle_.log->ScrollLineToTop(static_cast<int>(actual.firstVisibleLine));
    }
    same = same && actual == wanted;
    EXPECT_TRUE(same) << note << "\n view:   " << Describe(actual)
                      << "\n oracle: " << Describe(wanted);
    same = same && PaintedLinesMatchTheText(note);
    if (expected != nullptr) {
      const std::string text = view_.log->Text();
      const bool viewRight = (withMarker ? text : text.substr(0, expected->size())) == *expected;
      EXPECT_TRUE(viewRight) << note << ": the view's text\n"
                             << testing::PrintToString(text) << "\n expected\n"
                             << testing::PrintToString(*expected);
      const QString memo = Normalized(toolkit::ToQString(*expected));
      const bool memoRight = (withMarker ? wanted.text : wanted.text.left(memo.size())) == memo;
      EXPECT_TRUE(memoRight) << note << ": the memo's text";
      same = same && viewRight && memoRight;
    }
    return same;
  }

  // The memo pages by the lines partly in sight too, the view by the whole lines in sight, so
  // a page key is held to the view's rule and the memo then follows the view: the view moves
  // by one page of whole lines, the caret keeps its row in sight and its column, and both stop
  // at the ends of the text.
  void PageTheView(const UserStep& step) {
    TLogView& view = *view_.log;
    const int page = view.verticalScrollBar()->pageStep();
    const int last = view.StoredLineCount() - 1;
    const int line = view.LineFromChar(view.CaretPosition());
    const int first = view.FirstVisibleLine();
    const int anchor = view.AnchorPosition();
    testing_support::PressKey(&view, step.key, step.modifiers);
    const int down = step.key == Qt::Key_PageDown ? 1 : -1;
    const int newLine = view.LineFromChar(view.CaretPosition());
    Check(newLine == std::clamp(line + down * page, 0, last), "page: caret line");
    // The view moves by the page, and further when that leaves the caret out of sight.
    int expectedFirst = std::clamp(first + down * page, 0, view.verticalScrollBar()->maximum());
    if (newLine < expectedFirst) expectedFirst = newLine;
    if (newLine >= expectedFirst + page) expectedFirst = newLine - page + 1;
    Check(view.FirstVisibleLine() == expectedFirst, "page: first visible line");
    Check(view.AnchorPosition() ==
              (step.modifiers & Qt::ShiftModifier ? anchor : view.CaretPosition()),
          "page: anchor");
    Follow();
  }

  // Ctrl+Up and Ctrl+Down scroll the view by a line and leave the caret where it is, in sight
  // or not; the memo brings its caret back into sight. The view is held to its rule and the
  // memo follows it.
  void ScrollTheView(const UserStep& step) {
    TLogView& view = *view_.log;
    const int first = view.FirstVisibleLine();
    const int caret = view.CaretPosition();
    const int anchor = view.AnchorPosition();
    testing_support::PressKey(&view, step.key, step.modifiers);
    const int down = step.key == Qt::Key_Down ? 1 : -1;
    Check(
        view.FirstVisibleLine() == std::clamp(first + down, 0, view.verticalScrollBar()->maximum()),
        "scroll by a line: first visible line");
    Check(view.CaretPosition() == caret && view.AnchorPosition() == anchor,
          "scroll by a line: the caret stays");
    oracle_.log->ScrollLineToTop(view.FirstVisibleLine());
  }

  // Up and Down keep the caret's x; where that x falls inside a character, the widgets round to
  // different sides of it, and their tab stops differ. Both move, the lines must agree and the
  // columns differ by at most one character, and the memo then stands where the view does.
  QString LineTextAt(int position) const {
    return view_.log->LineText(view_.log->LineFromChar(position));
  }

  void MoveALine(const UserStep& step) {
    const bool forgot = followed_;
    const QString before = LineTextAt(view_.log->CaretPosition());
    testing_support::PressKey(oracle_.log, step.key, step.modifiers);
    testing_support::PressKey(view_.log, step.key, step.modifiers);
    TLogView& view = *view_.log;
    const QTextCursor memo = oracle_.log->textCursor();
    Check(oracle_.log->LineFromChar(memo.position()) == view.LineFromChar(view.CaretPosition()),
          "up or down: the caret's line");
    const int memoColumn = LineAndColumn(*oracle_.log, memo.position()).second;
    const int viewColumn = LineAndColumn(view, view.CaretPosition()).second;
    const bool tabs = before.contains(u'\t') || LineTextAt(view.CaretPosition()).contains(u'\t');
    // After a caret placed to follow the view the memo has forgotten the column it kept.
    Check(tabs || forgot || std::abs(memoColumn - viewColumn) <= 1,
          "up or down: the caret's column");
    Follow();
  }

  // Undo takes back the edit just made. The memo's history does not hold the edits made
  // after a reload that rewrote its end, so the view is held to the text before the edit, and
  // the memo takes the view's text and places.
  void UndoTheEdit(const UserStep& step) {
    TLogView& view = *view_.log;
    // An edit that changed nothing leaves the step before it to be undone.
    const bool edited = view.Text() != textBeforeStep_;
    testing_support::PressKey(&view, step.key, step.modifiers);
    if (edited) {
      Check(view.Text() == textBeforeStep_ || view.Text() == textBeforeTyping_,
            "undo: the text before the edit");
    }
    typing_ = false;
    Follow();
  }

  // What the view paints, looked at in an image of its viewport: every line in sight that
  // starts with a letter or digit shows ink in its row, and the rows below the text show none.
  bool PaintedLinesMatchTheText(const std::string& note) {
    TLogView& view = *view_.log;
    if (view.horizontalScrollBar()->value() != 0) return true;
    const QImage image = view.viewport()->grab().toImage();
    // The viewport's own colour: a selection may cover most of what is in sight.
    const QRgb background =
        view.viewport()->palette().color(view.viewport()->backgroundRole()).rgb();
    const auto inkBetween = [&](int top, int bottom) {
      for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) != background) return true;
        }
      }
      return false;
    };
    const int first = view.FirstVisibleLine();
    const QRect firstRow = view.RectAt(view.StoredLineStart(first));
    bool right = true;
    for (int line = first;; ++line) {
      const int top = firstRow.top() + (line - first) * firstRow.height();
      if (top >= image.height()) break;
      const int bottom = top + firstRow.height();
      if (line >= view.StoredLineCount()) {
        // Glyphs of the last line may reach a little into the row below it.
        const bool ink = inkBetween(top + firstRow.height() / 2, bottom);
        EXPECT_FALSE(ink) << note << ": ink below the text, row of line " << line;
        right = right && !ink;
        continue;
      }
      const QString text = view.LineText(line).left(20);
      const bool lettered = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
      });
      if (lettered && !inkBetween(top, bottom)) {
        right = false;
        ADD_FAILURE() << note << ": line " << line << " '" << text.toStdString()
                      << "' is in sight but not painted";
      }
    }
    return right;
  }

  // Whether an edit under Shift-JIS touches a line holding bytes that do not decode.
  bool EditNextToUndecodableBytes() const {
    if (platform::ActiveCodePage() != platform::kCodePageShiftJis) return false;
    const TLogView& view = *view_.log;
    // A byte of the lead range in front of the caret may pair with what is typed.
    const std::size_t from = static_cast<std::size_t>(view.SelStart());
    if (from > 0) {
      const auto before = static_cast<unsigned char>(view.Bytes(from - 1, from)[0]);
      if ((before >= 0x81 && before <= 0x9F) || (before >= 0xE0 && before <= 0xFC)) return true;
    }
    return NextToReplacementCharacters();
  }

  // The memo takes the view's text, selection and first visible line.
  void Follow() {
    TLogView& view = *view_.log;
    if (Normalized(toolkit::ToQString(view.Text())) != Normalized(oracle_.log->toPlainText())) {
      oracle_.log->SetText(view.Text());
    }
    const auto [caretLine, caretColumn] = LineAndColumn(view, view.CaretPosition());
    const auto [anchorLine, anchorColumn] = LineAndColumn(view, view.AnchorPosition());
    const int caret = PositionOf(*oracle_.log, caretLine, caretColumn);
    const int anchor = PositionOf(*oracle_.log, anchorLine, anchorColumn);
    // Placing the memo's caret anew makes it forget the column Up and Down keep.
    const QTextCursor cursor = oracle_.log->textCursor();
    if (cursor.position() != caret || cursor.anchor() != anchor) {
      oracle_.log->SetSel(anchor, caret);
      followed_ = true;
    }
    oracle_.log->ScrollLineToTop(view.FirstVisibleLine());
  }

  // Up on the first line goes to the start of the text and Down on the last line to its end,
  // as in the text fields of the desktop; the memo stays where it is. The view is held to that
  // and the memo follows it.
  void MoveBeyondTheEdge(const UserStep& step) {
    TLogView& view = *view_.log;
    const int anchor = view.AnchorPosition();
    testing_support::PressKey(&view, step.key, step.modifiers);
    const int end = step.key == Qt::Key_Up ? 0 : static_cast<int>(view.StoredSize());
    Check(view.CaretPosition() == end, "beyond the edge: caret");
    Check(view.AnchorPosition() == (step.modifiers & Qt::ShiftModifier ? anchor : end),
          "beyond the edge: anchor");
    Follow();
  }

  bool LastReloadSpliced() const override { return view_.log->LastReplacementRewroteEnd(); }
  int Lines() const override { return view_.log->StoredLineCount(); }

 private:
  // The two widgets draw lines of different heights and margins, so the same pixels can hold a
  // different count of whole lines, and what rests on that count (a page, how far the view
  // scrolls, where a caret comes into sight) would differ for that alone. The windows take a
  // height at which both hold the same whole lines.
  void FitTheSameLines() {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "line\r\n";
    oracle_.log->ReplaceText(lines);
    view_.log->ReplaceText(lines);
    for (int height = 300; height > 120; --height) {
      oracle_.window.resize(400, height);
      view_.window.resize(400, height);
      QApplication::processEvents();
      const QScrollBar* memo = oracle_.log->verticalScrollBar();
      const QScrollBar* view = view_.log->verticalScrollBar();

      if (memo->pageStep() == view->pageStep() && memo->maximum() == view->maximum() &&
          oracle_.log->viewport()->height() == view_.log->viewport()->height()) {
        break;
      }
    }
    ASSERT_EQ(oracle_.log->verticalScrollBar()->maximum(),
              view_.log->verticalScrollBar()->maximum())
        << "no height holds the same whole lines in both";
    oracle_.log->Clear();
    view_.log->Clear();
  }

  // Records a failed check of a step that the view is held to alone.
  void Check(bool ok, const std::string& what) {
    EXPECT_TRUE(ok) << what;
    if (!ok) stepFailed_ = true;
  }

 public:
  Pane<TMemo> oracle_;
  Pane<TLogView> view_;

 private:
  bool stepFailed_ = false;
  std::string textBeforeStep_;
  std::string textBeforeTyping_;
  bool typing_ = false;
  bool followed_ = false;
  // The memo's lines stopped matching the view's: a lead byte took a break along.
  bool memoAstray_ = false;
  QWidget elsewhere_;
  QString oracleClipboard_;
  QString viewClipboard_;
};

void RunAgainstTheOracle(unsigned codePage, const std::vector<unsigned>& fixed, int steps) {
  testing_support::ScopedCodePage page(codePage);
  testing_support::TempDir dir;
  for (unsigned seed : testing_support::SeedsToRun(fixed, 3)) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OracleTarget target;
    DriverCoverage coverage;
    const bool passed = testing_support::RunRandomDriver(target, dir.File("followed.log"), codePage,
                                                         seed, steps, coverage);
    if (!passed) {
      ADD_FAILURE() << "failing seed " << seed;
      continue;
    }
    // What the run must have gone through for its comparisons to mean something.
    EXPECT_GT(coverage.splicedReloads, 0) << seed;
    EXPECT_GT(coverage.pieceBorderLoads, 0) << seed;
    EXPECT_GT(coverage.borderSplits, 0) << seed;
    EXPECT_GT(coverage.nulCuts, 0) << seed;
    EXPECT_GT(coverage.endsInHalf, 0) << seed;
    EXPECT_GT(coverage.rotations, 0) << seed;
    EXPECT_GT(coverage.userSteps, steps / 3) << seed;
  }
}

// Cases the random seeds once found, decided and kept.

// An editing key with nothing to do still brings the caret into sight, in both widgets.
TEST(LogViewOracle, EditingKeysWithNothingToDoBringTheCaretIntoSight) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool caretAtEnd;
  };
  const Case cases[] = {{"Backspace at the start", Qt::Key_Backspace, Qt::NoModifier, false},
                        {"Delete at the end", Qt::Key_Delete, Qt::NoModifier, true},
                        {"Cut with nothing selected", Qt::Key_X, Qt::ControlModifier, false},
                        {"Paste of nothing", Qt::Key_V, Qt::ControlModifier, true}};
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OracleTarget target;
    QApplication::clipboard()->clear();
    target.oracle_.log->SetText(lines);
    target.view_.log->SetText(lines);
    const int caretLine = c.caretAtEnd ? 60 : 0;
    target.oracle_.log->SetSel(PositionOf(*target.oracle_.log, caretLine, 0),
                               PositionOf(*target.oracle_.log, caretLine, 0));
    target.view_.log->SetSel(PositionOf(*target.view_.log, caretLine, 0),
                             PositionOf(*target.view_.log, caretLine, 0));
    const int away = c.caretAtEnd ? 0 : 30;
    target.oracle_.log->ScrollLineToTop(away);
    target.view_.log->ScrollLineToTop(away);
    testing_support::PressKey(target.oracle_.log, c.key, c.modifiers);
    testing_support::PressKey(target.view_.log, c.key, c.modifiers);
    EXPECT_EQ(target.view_.log->Text(), lines);
    EXPECT_EQ(target.view_.log->FirstVisibleLine(), target.oracle_.log->FirstVisibleLine());
    EXPECT_NE(target.view_.log->FirstVisibleLine(), away);
  }
}

// Lines holding cut UTF-8 sequences: both widgets count their characters alike, so End and
// Home leave the caret on the same column, and a column placed in one is the same in the other.
TEST(LogViewOracle, CutUtf8SequencesCountAlikeInBothWidgets) {
  testing_support::ScopedCodePage page(platform::kCodePageUtf8);
  const std::string lines[] = {"\x83\x01\x1f\x01\x1f\xE3\x83 after", "\xF0\x9F\x98x after",
                               "\xE3\x83\xE3\x83\x86 after", "\xC3\xE3\x83\xFF after",
                               "ab\xE3\x83\r\ncd"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    OracleTarget target;
    target.oracle_.log->SetText(line);
    target.view_.log->SetText(line);
    for (int key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right}) {
      testing_support::PressKey(target.oracle_.log, key);
      testing_support::PressKey(target.view_.log, key);
      EXPECT_EQ(LineAndColumn(*target.view_.log, target.view_.log->CaretPosition()),
                LineAndColumn(*target.oracle_.log, target.oracle_.log->textCursor().position()))
          << key;
    }
  }
}

// At the end of its range the view shows its last line whole and no row below it: a text one
// line taller than the page scrolls by one line (where the memo does not scroll at all).
TEST(LogViewOracle, TheRangeEndsWithTheLastLineWhole) {
  OracleTarget target;
  TLogView& view = *target.view_.log;
  const int page = view.verticalScrollBar()->pageStep();
  for (int lines : {page - 1, page, page + 1, page + 5}) {
    SCOPED_TRACE(lines);
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line\r\n";
    text += "last";
    view.SetText(text);
    view.ScrollLineToTop(lines + 10);
    QApplication::processEvents();
    EXPECT_EQ(view.FirstVisibleLine(), std::max(0, lines + 1 - page));
    const QRect last = view.RectAt(view.StoredSize());
    EXPECT_LE(last.bottom(), view.viewport()->height());
    if (view.FirstVisibleLine() > 0) {
      EXPECT_GT(last.bottom() + last.height(), view.viewport()->height() - 4);
    }
  }
}

TEST(LogViewOracle, Utf8Logs) {
  RunAgainstTheOracle(
      platform::kCodePageUtf8,
      {1, 2, 78, 90, 100, 101, 112, 127, 129, 161, 207, 236, 838473, 600181, 600283}, 200);
}

TEST(LogViewOracle, ShiftJisLogs) {
  RunAgainstTheOracle(platform::kCodePageShiftJis,
                      {11, 12, 61, 112, 132, 133, 219, 237, 23175, 450630, 600283, 700184}, 200);
}

}  // namespace
