/*
 * Stacks radio buttons in one column and gives each an id in the button group equal to its place
 * in items_, so the group's checked id is the item index. SetItems rebuilds the group, the layout
 * and the list together to keep the two numberings the same.
 */
#include "toolkit/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace toolkit {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(0);
}

void TRadioGroup::SetItems(const QStringList& captions) {
  for (QRadioButton* item : items_) {
    group_->removeButton(item);
    delete item;
  }
  items_.clear();
  for (const QString& caption : captions) {
    auto* item = new QRadioButton(caption, this);
    item->setAccessibleName(caption);
    // The size before push_back is the new button's index: the first gets 0.
    group_->addButton(item, static_cast<int>(items_.size()));
    layout()->addWidget(item);
    items_.push_back(item);
  }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // Without items this gives -1, so a too large index unmarks instead of reaching Item.
  if (index >= ItemCount()) index = ItemCount() - 1;
  if (index >= 0) {
    Item(index)->setChecked(true);
    return;
  }
  // An exclusive group keeps its marked button; unmarking needs the group open for a moment.
  if (QAbstractButton* checked = group_->checkedButton()) {
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

}  // namespace toolkit
