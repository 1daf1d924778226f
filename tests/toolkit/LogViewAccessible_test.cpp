// What a screen reader gets from the log view, asked in-process through Qt's accessibility.
#include <gtest/gtest.h>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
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
  QString text;
};
std::vector<Heard>* heard = nullptr;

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

QPlatformAccessibility* Platform() {
  return QGuiApplicationPrivate::platformIntegration()->accessibility();
}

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
    QApplication::processEvents();
  }
  void TearDown() override {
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
  ASSERT_TRUE(testing_support::WaitUntil([&] { return view_->hasFocus(); }));
  EXPECT_TRUE(accessible->state().focused);
  EXPECT_NE(accessible->editableTextInterface(), nullptr);
}

TEST_F(LogViewAccessibleTest, ReadsTheTextLineByLineWithBreaksAsNewlines) {
  testing_support::ScopedCodePage page(platform::kCodePageShiftJis);
  view_->SetText("first\r\n\x93\xFA\x96{\r\nlast");  // "日本" in Shift-JIS
  QAccessibleTextInterface* text = Text();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 13);
  EXPECT_EQ(text->text(0, 13), QStringLiteral("first\n日本\nlast"));
  EXPECT_EQ(text->text(6, 8), QStringLiteral("日本"));

  int start = 0;
  int end = 0;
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
  EXPECT_EQ(text->cursorPosition(), 3);
  text->setCursorPosition(4);
  EXPECT_EQ(view_->CaretPosition(), 5);
  text->setSelection(0, 1, 4);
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

TEST_F(LogViewAccessibleTest, EditsThroughTheEditableInterface) {
  view_->SetText("one two");
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  editable->replaceText(4, 7, QStringLiteral("2"));
  editable->insertText(0, QStringLiteral(">"));
  editable->deleteText(1, 5);
  EXPECT_EQ(view_->Text(), ">2");
}

TEST_F(LogViewAccessibleTest, AnnouncesChangesAndCaretMoves) {
  view_->SetText("a\r\n");
  events_.clear();
  // A log that grew: what is new is announced where it begins.
  view_->ReplaceText("a\r\nb\r\n");
  view_->AppendLine("[ EOF ]");
  bool grew = false;
  for (const Heard& h : events_) {
    if (h.type == QAccessible::TextInserted && h.position == 2 && h.text == QStringLiteral("b\n")) {
      grew = true;
    }
  }
  EXPECT_TRUE(grew);
  EXPECT_EQ(events_.back().type, QAccessible::TextCaretMoved);
  EXPECT_EQ(events_.back().position, 12);  // behind "[ EOF ]\n"
  EXPECT_EQ(Text()->characterCount(), 12);

  // Typing is announced too.
  events_.clear();
  view_->SetSel(0, 1);
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("z"));
  QApplication::sendEvent(view_, &key);
  std::vector<QAccessible::Event> types;
  for (const Heard& h : events_) types.push_back(h.type);
  EXPECT_EQ(types, (std::vector<QAccessible::Event>{
                       QAccessible::TextCaretMoved, QAccessible::TextRemoved,
                       QAccessible::TextInserted, QAccessible::TextCaretMoved}));
  EXPECT_EQ(Text()->text(0, 2), QStringLiteral("z\n"));
}

}  // namespace
}  // namespace toolkit
