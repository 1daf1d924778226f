#pragma once

#include <QStatusBar>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace toolkit {

// A status bar divided into text panels: each panel but the last has a fixed width, the last
// reaches to the right end of the bar. Panels show plain text, and their accessible name is
// the text they show; say what a panel holds with its accessible description.
class TStatusBar : public QStatusBar {
 public:
  // One width per fixed panel; the bar gets one more panel after them.
  TStatusBar(QWidget* parent, const std::vector<int>& fixedWidths);

  int PanelCount() const noexcept { return static_cast<int>(panels_.size()); }
  std::string PanelText(int index) const;
  void SetPanelText(int index, std::string_view ansiText);
  QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LetFixedPanelsGrow();

  std::vector<QLabel*> panels_;
  std::size_t fixedPanels_ = 0;
};

}  // namespace toolkit
