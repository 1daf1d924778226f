// What a screen reader gets from the log view, asked in-process through Qt's accessibility.
#include <gtest/gtest.h>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "tests/support/Waiting.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// Accessibility events as a bridge would receive them.
struct Heard {
  QAccessible::Event type;
  int position;
  // Stays empty for a caret move, which has a position alone.
  QString text;
};
// Points to the running fixture's events_ between SetUp and TearDown and is null otherwise. The
// update handler is a plain function pointer and cannot carry the fixture along, hence the global.
std::vector<Heard>* heard = nullptr;

// Copies out what the tests need, as the event object belongs to the sender and need not outlive
// the call. The type decides which subclass the event is cast to; other types, such as focus or
// name changes, are dropped so that tests can compare exact sequences.
void Listen(QAccessibleEvent* event) {
  if (heard == nullptr) return;
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      heard->push_back({event->type(), inserted->changePosition(), inserted->textInserted()});
      break;
    }
    case QAccessible::TextRemoved: {
      auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      heard->push_back({event->type(), removed->changePosition(), removed->textRemoved()});
      break;
    }
    case QAccessible::TextCaretMoved: {
      auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
      heard->push_back({event->type(), caret->cursorPosition(), QString()});
      break;
    }
    default:
      break;
  }
}

// Goes through Qt's private headers, because the switch that tells Qt a screen reader is present
// belongs to the platform plugin.
QPlatformAccessibility* Platform() {
  return QGuiApplicationPrivate::platformIntegration()->accessibility();
}

// Shows a focused log view in a window with accessibility switched on, and records the events it
// sends. The window owns the view through Qt's parent link, so view_ is never deleted here.
class LogViewAccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    heard = &events_;
    previous_ = QAccessible::installUpdateHandler(&Listen);
    // What a screen reader's bridge does when it connects.
    Platform()->setActive(true);
    auto* column = new QVBoxLayout(&window_);
    view_ = new TLogView(&window_);
    view_->setAccessibleName(QStringLiteral("Log"));
    column->addWidget(view_);
    window_.resize(400, 300);
    window_.show();
    view_->setFocus();
    // Lets the show and focus events arrive before a test starts.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The old handler goes back first, and heard is cleared before the fixture's members are
    // destroyed, so nothing sent while the window is torn down can reach events_.
    QAccessible::installUpdateHandler(previous_);
    Platform()->setActive(false);
    heard = nullptr;
  }

  QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(view_); }
  QAccessibleTextInterface* Text() const { return Accessible()->textInterface(); }

  std::vector<Heard> events_;
  QAccessible::UpdateHandler previous_ = nullptr;
  QWidget window_;
  TLogView* view_ = nullptr;
};

TEST_F(LogViewAccessibleTest, PresentsAnEditableMultiLineTextWithItsName) {
  QAccessibleInterface* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Log"));
  const QAccessible::State state = accessible->state();
  EXPECT_TRUE(state.editable);
  EXPECT_TRUE(state.multiLine);
  EXPECT_FALSE(state.readOnly);
  EXPECT_TRUE(state.focusable);
  // The focus may arrive late, so the focused state is asked only once the view has it.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return view_->hasFocus(); }));
  EXPECT_TRUE(accessible->state().focused);
  EXPECT_NE(accessible->editableTextInterface(), nullptr);
}

TEST_F(LogViewAccessibleTest, ReadsTheTextLineByLineWithBreaksAsNewlines) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  view_->SetText("first\r\n\x93\xFA\x96{\r\nlast");  // "日本" in Shift-JIS
  QAccessibleTextInterface* text = Text();
  ASSERT_NE(text, nullptr);
  // Five units, a newline, two, a newline and four make 13, though the text takes 17 bytes: each
  // CR LF counts as one and each double-byte character as one.
  EXPECT_EQ(text->characterCount(), 13);
  EXPECT_EQ(text->text(0, 13), QStringLiteral("first\n日本\nlast"));
  EXPECT_EQ(text->text(6, 8), QStringLiteral("日本"));

  int start = 0;
  int end = 0;
  // Offset 7 is the second character of the middle line. That line runs from 6 to 9, with its
  // break counted as part of it.
  EXPECT_EQ(text->textAtOffset(7, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("日本\n"));
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 9);
  EXPECT_EQ(text->textAfterOffset(7, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("last"));
  EXPECT_EQ(text->textBeforeOffset(7, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("first\n"));
  EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end),
            QStringLiteral("first"));
  EXPECT_EQ(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), QStringLiteral("日"));
}

TEST_F(LogViewAccessibleTest, CaretAndSelectionGoBothWays) {
  view_->SetText("ab\r\ncd");
  QAccessibleTextInterface* text = Text();
  view_->SetSel(4, 4);  // the start of "cd", behind CR LF
  // Byte 4 is offset 3, as the CR LF before it is two bytes but one newline to the reader.
  EXPECT_EQ(text->cursorPosition(), 3);
  text->setCursorPosition(4);
  // The way back: offset 4 lies between "c" and "d", which is byte 5.
  EXPECT_EQ(view_->CaretPosition(), 5);
  text->setSelection(0, 1, 4);
  // Offsets 1 to 4 cover "b", the newline and "c"; in the view these are bytes 1 to 5, with the
  // break whole.
  EXPECT_EQ(view_->SelectedText(), "b\r\nc");
  ASSERT_EQ(text->selectionCount(), 1);
  int start = 0;
  int end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);
}

// Offsets count units, not bytes: on lines of multi-byte characters the two part at once.
TEST_F(LogViewAccessibleTest, EditsThroughTheEditableInterface) {
  view_->SetText("\xE6\x97\xA5\xE6\x9C\xAC\r\nab");  // "日本", "ab"
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  // The two characters take offsets 0 and 1 and the newline 2, so 3 to 4 is the "a", which starts
  // at byte 8.
  editable->replaceText(3, 4, QStringLiteral("ü"));
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  EXPECT_EQ(view_->Text(),
            "\xE6\x97\xA5\xE6\x9C\xAC\r\n\xC3\xBC"
            "b");
  // Offset 2 is in front of the break, so the character joins the end of the first line.
  editable->insertText(2, QString::fromUtf8("語"));
  EXPECT_EQ(view_->Text(),
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n\xC3\xBC"
            "b");
  // One unit goes, which is three bytes. That leaves five units, so the insertion at 5 is at the
  // very end.
  editable->deleteText(0, 1);
  editable->insertText(5, QStringLiteral("!"));
  EXPECT_EQ(view_->Text(),
            "\xE6\x9C\xAC\xE8\xAA\x9E\r\n\xC3\xBC"
            "b!");
  EXPECT_EQ(Text()->text(0, Text()->characterCount()), QString::fromUtf8("本語\nüb!"));
}

// The text a screen reader should get, made from the whole text afresh: lines split at CR LF,
// CR or LF, each decoded alone, joined by "\n".
std::u16string ExpectedText(const std::string& bytes) {
  std::u16string text;
  std::size_t start = 0;
  // Runs one step past the last byte, so that the last line is added too, even when it is empty
  // behind a final break.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    // A lead byte takes the byte after it along, even a CR or an LF.
    if (i + 1 < bytes.size() && platform::IsLeadByte(static_cast<unsigned char>(bytes[i]))) {
      // Together with the loop's own step this passes over both bytes, so an LF taken as a trail
      // byte does not end the line.
      ++i;
      continue;
    }
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    text += platform::AnsiToUtf16(bytes.substr(start, i - start));
    if (i == bytes.size()) break;
    text += u'\n';
    // Steps over the LF of a CR LF, which would otherwise count as a second break.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return text;
}

QString AsQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// An edited line is counted again, and only it: typing on the first line must move every
// offset behind it by what was typed.
TEST_F(LogViewAccessibleTest, OffsetsFollowAnEditedLine) {
  view_->SetText("ab\r\ncd\r\nef");
  QAccessibleTextInterface* text = Text();
  ASSERT_EQ(text->characterCount(), 8);
  view_->SetSel(0, 0);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
  QApplication::sendEvent(view_, &key);
  EXPECT_EQ(text->characterCount(), 9);
  EXPECT_EQ(text->text(0, 9), QStringLiteral("Xab\ncd\nef"));
  int start = 0;
  int end = 0;
  EXPECT_EQ(text->textAtOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("ef"));
  // The last line started at 6 before the "X" and must start at 7 now.
  EXPECT_EQ(start, 7);
}

// One decoder for what is read and what is counted: a cut UTF-8 sequence is one U+FFFD for
// the screen reader and for the input method alike.
TEST_F(LogViewAccessibleTest, TextAndOffsetsAgreeOnBytesThatDoNotDecode) {
  view_->SetText("ab\xE3\x83\r\ncd");
  QAccessibleTextInterface* text = Text();
  // "ab", one U+FFFD for the two cut bytes, the newline and "cd" make six.
  EXPECT_EQ(text->characterCount(), 6);
  EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf16(u"ab\uFFFD\ncd"));
  view_->SetSel(4, 4);  // the end of the first line
  EXPECT_EQ(text->cursorPosition(), 3);
  const QString surrounding = view_->inputMethodQuery(Qt::ImSurroundingText).toString();
  EXPECT_EQ(surrounding, QString::fromUtf16(u"ab\uFFFD"));
  // The caret is at the end of its line, so its position must equal the length of the line as the
  // input method reads it: 3.
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorPosition).toInt(), surrounding.size());
}

// Random edits, loads and undos on lines of multi-byte, cut and double-byte characters, with
// the text and the offsets checked against the text made afresh after every step.
TEST_F(LogViewAccessibleTest, OffsetsStayRightThroughRandomEdits) {
  // The mix holds all three kinds of break, a character of two UTF-16 units, lone lead bytes and a
  // pair whose second byte is an LF. Joined at random, a cut piece may also swallow the start of
  // the next one.
  const std::string pieces[] = {"a",        "xyz",          "\r\n",     "\n",
                                "\r",       "\xE6\x97\xA5", "\xE3\x83", "\xF0\x9F\x98\x80",
                                "\x88\x9F", "\x83",         "\xC3\xBC", "\x81\x0A"};
  const auto randomText = [&](std::mt19937& random, int most) {
    std::string bytes;
    // Gives 0 to most pieces, so empty insertions and empty texts come up as well.
    const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < count; ++i) bytes += pieces[random() % std::size(pieces)];
    return bytes;
  };
  std::vector<unsigned> seeds = {1, 2, 1922632160};
  // The fixed seeds repeat the same runs; this one tries something new each time. Each seed is
  // printed before its run, so that a failure can be repeated by adding it to the list.
  seeds.push_back(std::random_device{}());
  for (const unsigned page : {platform::kCodePageUtf8, platform::kCodePageShiftJis}) {
    testing_support::ScopedCodePage scoped(page);
    for (const unsigned seed : seeds) {
      std::printf("OffsetsStayRightThroughRandomEdits page %u seed %u\n", page, seed);
      std::mt19937 random(seed);
      view_->SetText(randomText(random, 30));
      for (int step = 0; step < 120; ++step) {
        const std::size_t size = view_->StoredSize();
        // The + 1 lets the end of the text be drawn and keeps the divisor above zero for an empty
        // text. Either number may be the larger, and both may fall inside a character or between
        // CR and LF.
        const auto a = static_cast<int>(random() % (size + 1));
        const auto b = static_cast<int>(random() % (size + 1));
        switch (random() % 6) {
          case 0:
            view_->ReplaceText(view_->Text() + randomText(random, 6));  // a log that grew
            break;
          case 1:
            view_->AppendLine(randomText(random, 3));
            break;
          case 2:
            view_->Undo();
            break;
          case 3:
            view_->SetText(randomText(random, 30));
            break;
          // Cases 4 and 5 both land here, so replacing a selection is twice as likely as each
          // other step.
          default:
            view_->SetSel(a, b);
            view_->InsertText(randomText(random, 4));
            break;
        }
        const std::u16string expected = ExpectedText(view_->Text());
        QAccessibleTextInterface* text = Text();
        SCOPED_TRACE("page " + std::to_string(page) + " seed " + std::to_string(seed) + " step " +
                     std::to_string(step));
        // ASSERT ends the test at the first wrong step; the steps after it would build on a state
        // already known to be wrong.
        ASSERT_EQ(text->characterCount(), static_cast<int>(expected.size()));
        ASSERT_EQ(text->text(0, text->characterCount()), AsQString(expected));
        const std::string bytes = view_->Text();
        // The caret's offset is the length of the text before it. The cut piece is decoded alone,
        // so this holds as long as the caret does not stand inside a character.
        const std::u16string beforeCaret =
            ExpectedText(bytes.substr(0, static_cast<std::size_t>(view_->CaretPosition())));
        ASSERT_EQ(text->cursorPosition(), static_cast<int>(beforeCaret.size()))
            << testing::PrintToString(bytes) << " caret " << view_->CaretPosition();
        const int line =
            static_cast<int>(random() % static_cast<unsigned>(view_->StoredLineCount()));
        const std::u16string beforeLine =
            ExpectedText(bytes.substr(0, view_->StoredLineStart(line)));
        int start = 0;
        int end = 0;
        text->textAtOffset(static_cast<int>(beforeLine.size()), QAccessible::LineBoundary, &start,
                           &end);
        // An empty last line starts at the very end, where there is no character to ask about, so
        // its start is not compared.
        if (beforeLine.size() < expected.size()) {
          ASSERT_EQ(start, static_cast<int>(beforeLine.size()));
        }
      }
    }
  }
}

// A whole replacement of a big text is announced where it happens, with a bounded part of what
// went and what came: a screen reader is not handed megabytes.
TEST_F(LogViewAccessibleTest, BigReplacementsAreAnnouncedWithBoundedText) {
  std::string first;
  std::string second;
  // The first text comes to 668,890 units and the second to 508,890, both far above the 4096
  // allowed in one announcement.
  for (int i = 0; i < 40000; ++i) {
    first += "first line " + std::to_string(i) + "\r\n";
    second += "second " + std::to_string(i) + "\r\n";
  }
  view_->SetText(first);
  // Forgets what loading the first text announced, so that the counts below belong to the
  // replacement alone.
  events_.clear();
  view_->SetText(second);
  int removed = 0;
  int inserted = 0;
  for (const Heard& h : events_) {
    if (h.type == QAccessible::TextRemoved) {
      ++removed;
      // The texts differ from their first character on, "f" against "s", so the change begins at
      // 0.
      EXPECT_EQ(h.position, 0);
      EXPECT_LE(h.text.size(), 4096);
      EXPECT_TRUE(h.text.startsWith(QStringLiteral("first line 0\nfirst line 1\n")));
    } else if (h.type == QAccessible::TextInserted) {
      ++inserted;
      EXPECT_EQ(h.position, 0);
      EXPECT_LE(h.text.size(), 4096);
      EXPECT_TRUE(h.text.startsWith(QStringLiteral("second 0\nsecond 1\n")));
    }
  }
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(inserted, 1);
  // Only the announcement is bounded; the interface still counts the whole new text.
  EXPECT_EQ(Text()->characterCount(), static_cast<int>(ExpectedText(second).size()));
}

TEST_F(LogViewAccessibleTest, AnnouncesChangesAndCaretMoves) {
  view_->SetText("a\r\n");
  events_.clear();
  // A log that grew: what is new is announced where it begins.
  view_->ReplaceText("a\r\nb\r\n");
  view_->AppendLine("[ EOF ]");
  bool grew = false;
  for (const Heard& h : events_) {
    // Offset 2 is just behind "a" and its newline. An announcement of the whole text again would
    // start at 0 and not match.
    if (h.type == QAccessible::TextInserted && h.position == 2 && h.text == QStringLiteral("b\n")) {
      grew = true;
    }
  }
  EXPECT_TRUE(grew);
  ASSERT_FALSE(events_.empty());
  // The caret event has to come last, so that a listener hears of the new text before a position
  // inside it.
  EXPECT_EQ(events_.back().type, QAccessible::TextCaretMoved);
  // "a" and "b" with their newlines make 4, and the appended line with its own makes 8 more.
  EXPECT_EQ(events_.back().position, 12);  // behind "[ EOF ]\n"
  EXPECT_EQ(Text()->characterCount(), 12);

  // Typing is announced too.
  events_.clear();
  view_->SetSel(0, 1);
  // The key code is 0, so the "z" can get in only by the event's text.
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("z"));
  QApplication::sendEvent(view_, &key);
  std::vector<QAccessible::Event> types;
  for (const Heard& h : events_) types.push_back(h.type);
  // The first caret move comes from SetSel; typing over the selected "a" then gives the removal,
  // the insertion and the second move, in that order.
  EXPECT_EQ(types, (std::vector<QAccessible::Event>{
                       QAccessible::TextCaretMoved, QAccessible::TextRemoved,
                       QAccessible::TextInserted, QAccessible::TextCaretMoved}));
  EXPECT_EQ(Text()->text(0, 2), QStringLiteral("z\n"));
}

}  // namespace
}  // namespace toolkit
