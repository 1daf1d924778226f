#include "toolkit/StatusBar.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

#include "toolkit/AnsiQt.h"

namespace toolkit {

namespace {

// Panels show outside text (file names) exactly as it is, never as markup.
QLabel* MakePanel(QWidget* parent) {
  auto* panel = new QLabel(parent);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

}  // namespace

TStatusBar::TStatusBar(QWidget* parent, const std::vector<int>& fixedWidths) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (int width : fixedWidths) {
    QLabel* panel = MakePanel(this);
    panel->setFixedWidth(width);
    addWidget(panel, 0);
    panels_.push_back(panel);
  }
  fixedPanels_ = panels_.size();
  QLabel* last = MakePanel(this);
  last->setMinimumWidth(1);
  last->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addWidget(last, 1);
  panels_.push_back(last);
}

std::string TStatusBar::PanelText(int index) const { return ToAnsi(Panel(index)->text()); }

void TStatusBar::SetPanelText(int index, std::string_view ansiText) {
  const QString text = ToQString(ansiText);
  QLabel* panel = Panel(index);
  // A label given a text asks its bar for a new layout, unless its size is fixed; the bar then
  // lays out the window's bottom and repaints all of itself. A panel of fixed width is held at
  // the height the bar gave it, so that a new text repaints that panel alone.
  const int height = panel->height();
  if (static_cast<std::size_t>(index) < fixedPanels_ && panel->isVisible() && height > 0 &&
      (panel->minimumHeight() != height || panel->maximumHeight() != height)) {
    panel->setFixedHeight(height);
  }
  panel->setText(text);
  // A screen reader reads the text as the panel's name, exactly as shown ("&" included), and
  // hears of every change; a fixed accessible description may say what the panel holds.
  panel->setAccessibleName(text);
#if QT_CONFIG(accessibility)
  // Qt 6.4 does not tell a screen reader that the name changed; without this it would go on
  // announcing the text it read first.
  QAccessibleEvent changed(panel, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
#endif
}

void TStatusBar::changeEvent(QEvent* event) {
  // A new font or style may call for panels of another height.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    LetFixedPanelsGrow();
  }
  QStatusBar::changeEvent(event);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  if (event->size().height() != event->oldSize().height()) LetFixedPanelsGrow();
  QStatusBar::resizeEvent(event);
}

void TStatusBar::LetFixedPanelsGrow() {
  for (std::size_t i = 0; i < fixedPanels_; ++i) {
    panels_[i]->setMinimumHeight(0);
    panels_[i]->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

}  // namespace toolkit
