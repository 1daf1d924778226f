#include "toolkit/FindBar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

QCheckBox* Option(QWidget* parent, const char* objectName, const char* caption) {
  auto* box = new QCheckBox(Utf8(caption), parent);
  box->setObjectName(QString::fromLatin1(objectName));
  box->setAccessibleName(Utf8(caption));
  return box;
}

QPushButton* Button(QWidget* parent, const char* objectName, const char* caption, const char* tip) {
  auto* button = new QPushButton(Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setAccessibleName(Utf8(caption));
  button->setToolTip(Utf8(tip));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar"));
  setAccessibleName(Utf8("Find bar"));
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("btnFindClose"));
  close_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  close_->setAutoRaise(true);
  close_->setAccessibleName(Utf8("Close find bar"));
  close_->setToolTip(Utf8("Close find bar (Escape)"));
  auto* label = new QLabel(Utf8("Find:"), this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("edtFind"));
  field_->setAccessibleName(Utf8("Find"));
  field_->setClearButtonEnabled(true);
  // The field's clear button shows only an icon; its action's text is what a screen reader says.
  if (auto* clear = field_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
    clear->setText(Utf8("Clear"));
  }
  label->setBuddy(field_);
  next_ = Button(this, "btnFindNext", "Next", "Find the next match (Enter, F3)");
  previous_ = Button(this, "btnFindPrevious", "Previous",
                     "Find the previous match (Shift+Enter, Shift+F3)");
  matchCase_ = Option(this, "ckbMatchCase", "Match case");
  wholeWords_ = Option(this, "ckbWholeWords", "Whole words");
  regularExpression_ = Option(this, "ckbRegularExpression", "Regular expression");
  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("lblFindResult"));
  result_->setTextFormat(Qt::PlainText);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long message (a bad pattern's error) wraps in the room the bar has instead of widening the
  // window.
  result_->setWordWrap(true);
  result_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // Two rows, so that the bar fits a narrow window: what is typed and done, then the options
  // and what came of it.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  auto* top = new QHBoxLayout;
  top->addWidget(close_);
  top->addWidget(label);
  top->addWidget(field_, 1);
  top->addWidget(next_);
  top->addWidget(previous_);
  auto* bottom = new QHBoxLayout;
  bottom->addSpacing(close_->sizeHint().width());
  bottom->addWidget(matchCase_);
  bottom->addWidget(wholeWords_);
  bottom->addWidget(regularExpression_);
  bottom->addSpacing(12);
  bottom->addWidget(result_, 1);
  grid->addLayout(top, 0, 0);
  grid->addLayout(bottom, 1, 0);

  setTabOrder(field_, next_);
  setTabOrder(next_, previous_);
  setTabOrder(previous_, matchCase_);
  setTabOrder(matchCase_, wholeWords_);
  setTabOrder(wholeWords_, regularExpression_);
  setTabOrder(regularExpression_, close_);

  connect(close_, &QToolButton::clicked, this, &FindBar::Close);
  connect(next_, &QPushButton::clicked, this, &FindBar::NextRequested);
  connect(previous_, &QPushButton::clicked, this, &FindBar::PreviousRequested);
  connect(field_, &QLineEdit::textChanged, this, &FindBar::PatternChanged);
  for (QCheckBox* box : {matchCase_, wholeWords_, regularExpression_}) {
    connect(box, &QCheckBox::toggled, this, &FindBar::PatternChanged);
  }
  hide();
}

void FindBar::Open(const QString& pattern) {
  show();
  if (!pattern.isEmpty()) field_->setText(pattern);
  field_->selectAll();
  field_->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::Close() {
  if (isHidden()) return;
  hide();
  Q_EMIT Closed();
}

QString FindBar::Pattern() const { return field_->text(); }

FindOptions FindBar::Options() const {
  return {matchCase_->isChecked(), wholeWords_->isChecked(), regularExpression_->isChecked()};
}

QString FindBar::Result() const { return result_->text(); }

void FindBar::SetResult(const QString& text) {
  if (result_->text() == text) return;
  // The label tells its new name; the field, which has the focus while the user searches,
  // carries the result as its description, which a screen reader speaks when it changes.
  result_->setText(text);
  field_->setAccessibleDescription(text);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  // Keys the focused control left alone come up here; the window does not see them.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    Close();
    event->accept();
    return;
  }
  if (enter && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button != nullptr && qobject_cast<QCheckBox*>(button) == nullptr && isAncestorOf(button)) {
      button->click();
    } else if (modifiers == Qt::ShiftModifier) {
      Q_EMIT PreviousRequested();
    } else {
      Q_EMIT NextRequested();
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace toolkit
