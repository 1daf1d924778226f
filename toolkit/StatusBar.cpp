#include "toolkit/StatusBar.h"

#include <QAccessible>
#include <QLabel>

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

}  // namespace toolkit
