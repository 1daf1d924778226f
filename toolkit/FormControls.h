#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>

class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace toolkit {

// A push button placed at the geometry. It never takes Enter for itself (neither default nor
// auto-default): the form's keyboard rules decide what Enter does. A screen reader reads the
// caption without its mnemonic markers.
QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry,
                        const QIcon& glyph = QIcon());

// A label showing the caption as plain text with its top-left corner at the point, sized to
// the caption in the parent's font, or in the font given.
QLabel* MakeLabel(QWidget* parent, const QString& caption, QPoint topLeft);
QLabel* MakeLabel(QWidget* parent, const QString& caption, QPoint topLeft, const QFont& font);

// Replaces a label's text; the label takes the size of the text, and a screen reader reads it
// exactly as shown.
void SetLabelText(QLabel* label, const QString& text);

// Paints a text view's background in the button-face colour instead of the usual white.
void UseButtonFaceBackground(QWidget* view);

}  // namespace toolkit
