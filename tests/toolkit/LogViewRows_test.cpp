/*
 * Drives one visible log view through a chain of changes and, after each, compares two pictures of
 * its viewport taken from the screen. The first shows what the view's own paint left there with
 * row copies on; the second follows a full repaint with copies off and the background filled by
 * Qt. The changes are closures over the same view and text, so each starts from the state the one
 * before left, and their order is part of the test. Both switches are set back after each
 * comparison, so the next change is painted with copies again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"
#include "toolkit/Fonts.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// Log lines with tabs, Japanese and lines long enough to be laid out in pieces; lines 100 to
// 119 have a letter from a taller font, and line 130 has marks stacked above its band.
std::string Lines(int from, int count) {
  // A line depends on its number alone, so Lines(0, 300) followed by Lines(300, 9) gives the bytes
  // of Lines(0, 309), like a log that grew at its end.
  std::string text;
  for (int i = from; i < from + count; ++i) {
    text += "line " + std::to_string(i) + "\tat " + std::to_string(i * 37 % 1000) + " ms";
    if (i % 7 == 0) text += "  \xe5\x87\xa6\xe7\x90\x86 \xe5\xae\x8c\xe4\xba\x86";  // 処理 完了
    if (i % 11 == 0) text += std::string(600, 'w');
    if (i >= 100 && i < 120) text += " \xe0\xa4\x95\xe0\xa4\xbf";          // कि
    if (i == 130) text += " e\xcc\x81\xcc\x81\xcc\x81\xcc\x81 A\xcc\x8a";  // marks
    text += "\r\n";
  }
  return text;
}

// A paint copies the rows the paint before drew where they are the same, and fills the rest of
// a plain background itself; whatever happened in between, the view on screen is the one that
// drawing every row anew on the background Qt fills shows.
TEST(LogViewRows, CopiedRowsShowWhatDrawingEveryRowShows) {
  // The letters outside ASCII are written as UTF-8 bytes; read in another code page they would not
  // give the taller font or the stacked marks.
  const testing_support::ScopedCodePage utf8(platform::kCodePageUtf8);
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a caret that does not blink between the pictures
  TLogView view;
  view.setFont(MakeFont(kFixedGothic, 12));
  view.resize(420, 260);
  view.show();
  view.activateWindow();
  view.setFocus();
  std::string text = Lines(0, 300);
  view.ReplaceText(text);
  const auto onScreen = [&] {
    // The pixels are read back from the screen, since rendering the widget into an image would
    // draw it anew and hide what a copied row left there.
    const QRect area(view.viewport()->mapTo(&view, QPoint(0, 0)), view.viewport()->size());
    return view.screen()
        ->grabWindow(view.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
  };
  const auto lineStart = [&](LineNumber line) {
    return static_cast<CharIndex>(view.StoredLineStart(line));
  };
  const auto toEnd = [&] {
    const auto end = static_cast<CharIndex>(view.StoredSize());
    view.SetSel(end, end);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"the text shown", [] {}},
      {"at the end", toEnd},
      {"a reload that adds lines, the view at the end",
       [&] {
         text += Lines(300, 9);
         view.ReplaceText(text);
         toEnd();
       }},
      {"another",
       [&] {
         text += Lines(309, 2);
         view.ReplaceText(text);
         toEnd();
       }},
      {"three lines up",
       [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 3); }},
      {"a page up",
       [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 15); }},
      {"some lines selected",
       [&] {
         // An ordinary line here takes about 20 bytes, so these 117 bytes reach over several rows
         // unless a 600-letter line lies among them.
         const CharIndex at = lineStart(view.FirstVisibleLine() + 2);
         view.SetSel(at + 3, at + 120);
       }},
      {"the caret in a line, nothing selected",
       [&] {
         const CharIndex at = lineStart(view.FirstVisibleLine() + 4);
         view.SetSel(at + 2, at + 2);
       }},
      {"lines of a taller font, some selected",
       [&] {
         view.ScrollLineToTop(96);
         // Without a taller row the step would prove nothing about uneven heights. A failed ASSERT
         // returns from this closure only: the selection is skipped, but the loop still compares
         // the pictures.
         ASSERT_GT(view.Layouts().PieceAt(103, 0)->layout->lineAt(0).height(),
                   QFontMetrics(view.font()).height());
         view.SetSel(lineStart(103) + 3, lineStart(104) + 12);
       }},
      {"the caret on a line of a taller font",
       [&] {
         view.SetSel(lineStart(106) + 2, lineStart(106) + 2);
         view.ScrollLineToTop(98);
       }},
      {"marks stacked above a line in sight", [&] { view.ScrollLineToTop(125); }},
      {"those marks gone from sight", [&] { view.ScrollLineToTop(140); }},
      {"matches found",
       [&] {
         view.SetMatchSource([](std::size_t from, std::size_t to) {
           TLogView::MatchRanges ranges;
           // Starts at the next multiple of 97 above `from`: for 200 that is 200 - 6 + 97 = 291,
           // then 388, while the four matched positions end before `to`.
           for (std::size_t at = from - from % 97 + 97; at + 4 < to; at += 97) {
             ranges.push_back({at, at + 4});
           }
           return ranges;
         });
       }},
      {"matches gone", [&] { view.SetMatchSource({}); }},
      {"to the right", [&] { view.horizontalScrollBar()->setValue(90); }},
      {"typed in a line in sight", [&] { view.InsertText("typed"); }},
      {"back to the left, one line down",
       [&] {
         view.horizontalScrollBar()->setValue(0);
         view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 1);
       }},
      {"another text colour",
       [&] {
         QPalette palette = view.palette();
         palette.setColor(QPalette::Text, QColor(30, 60, 200));
         view.setPalette(palette);
       }},
      {"another background",
       [&] {
         QPalette palette = view.palette();
         palette.setColor(QPalette::Base, QColor(250, 245, 220));
         view.setPalette(palette);
       }},
      {"another font", [&] { view.setFont(MakeFont(kProportionalGothic, 15)); }},
      {"narrower", [&] { view.resize(300, 260); }},
      {"the focus elsewhere", [&] { view.clearFocus(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    QApplication::processEvents();
    // Must be taken before the switches below change, as the repaint replaces these pixels.
    const QImage shown = onScreen();
    // Every row drawn anew, on the background as Qt fills it.
    const bool fillsItself = view.viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
    EXPECT_TRUE(fillsItself);
    view.SetRowCopiesEnabled(false);
    view.viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    view.viewport()->repaint();
    const QImage drawn = onScreen();
    view.viewport()->setAttribute(Qt::WA_OpaquePaintEvent, fillsItself);
    view.SetRowCopiesEnabled(true);
    EXPECT_EQ(shown, drawn);
  }
  QApplication::setCursorFlashTime(flashTime);
}

}  // namespace
}  // namespace toolkit
