#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace toolkit {

// A captioned group of radio buttons of which at most one is marked. Nothing marked is a state
// of its own (index -1), reachable from code though not by clicking.
class TRadioGroup : public QGroupBox {
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  // Replaces the buttons, one per caption, stacked in one column; none is marked.
  void SetItems(const QStringList& captions);
  int ItemCount() const noexcept { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

  // The marked button, or -1.
  int ItemIndex() const;
  // Below -1 counts as -1 (nothing marked), past the last button as the last button.
  void SetItemIndex(int index);

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
};

}  // namespace toolkit
