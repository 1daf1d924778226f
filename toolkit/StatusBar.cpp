#include "toolkit/StatusBar.h"

#include <QLabel>

#include "toolkit/AnsiQt.h"

namespace toolkit {

TStatusBar::TStatusBar(QWidget* parent, const std::vector<int>& fixedWidths)
    : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (int width : fixedWidths) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(width);
    addWidget(panel, 0);
    panels_.push_back(panel);
  }
  auto* last = new QLabel(this);
  last->setFrameShape(QFrame::Panel);
  last->setFrameShadow(QFrame::Sunken);
  last->setMinimumWidth(1);
  last->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addWidget(last, 1);
  panels_.push_back(last);
}

std::string TStatusBar::PanelText(int index) const { return ToAnsi(Panel(index)->text()); }

void TStatusBar::SetPanelText(int index, std::string_view ansiText) {
  Panel(index)->setText(ToQString(ansiText));
}

}  // namespace toolkit
