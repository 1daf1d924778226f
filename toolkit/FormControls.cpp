/*
 * Builds the buttons and labels of forms laid out by fixed coordinates. Both MakeLabel overloads
 * go through PlacedLabel, which ends in SetLabelText, so a new label and one changed later get
 * their size and accessible name in the same way.
 */
#include "toolkit/FormControls.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "toolkit/Mnemonics.h"

namespace toolkit {

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry,
                        const QIcon& glyph) {
  auto* button = new QPushButton(glyph, caption, parent);
  button->setGeometry(geometry);
  // Qt turns auto-default on by itself for a button inside a QDialog, so it has to be switched off
  // explicitly.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setAccessibleName(WithoutMnemonics(caption));
  return button;
}

namespace {

QLabel* PlacedLabel(QWidget* parent, const QString& caption, QPoint topLeft, const QFont* font) {
  auto* label = new QLabel(parent);
  // The font first: the label's size depends on it.
  if (font != nullptr) label->setFont(*font);
  // Left to guess the format, Qt could take a caption such as "<b>x</b>" for markup.
  label->setTextFormat(Qt::PlainText);
  label->move(topLeft);
  SetLabelText(label, caption);
  return label;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const QString& caption, QPoint topLeft) {
  return PlacedLabel(parent, caption, topLeft, nullptr);
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, QPoint topLeft, const QFont& font) {
  return PlacedLabel(parent, caption, topLeft, &font);
}

void SetLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  // Read aloud exactly as shown: Qt would otherwise take a lone "&" for an access key.
  label->setAccessibleName(text);
  label->adjustSize();
}

void UseButtonFaceBackground(QWidget* view) {
  QPalette palette = view->palette();
  // Setting the role without a colour group changes all groups, so the background stays the same
  // when the view is inactive or disabled.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  view->setPalette(palette);
}

}  // namespace toolkit
