#pragma once

#include <QString>
#include <QWidget>

#include "toolkit/core/TextFinder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace toolkit {

// The find bar under a text view, laid out as desktop find bars are: a close button, the text
// field, Next and Previous, the options and the result. Enter in the bar finds the next match,
// Shift+Enter the previous one, Escape closes the bar; none of these keys goes on to the window.
// The result is plain text, told to a screen reader as it changes.
class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // Shows the bar with `pattern` in its field, all of it selected, and the focus there.
  void Open(const QString& pattern);
  void Close();

  QString Pattern() const;
  FindOptions Options() const;
  QString Result() const;
  void SetResult(const QString& text);

 Q_SIGNALS:
  void NextRequested();
  void PreviousRequested();
  // The text to find or an option changed.
  void PatternChanged();
  void Closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QToolButton* close_;
  QLineEdit* field_;
  QPushButton* next_;
  QPushButton* previous_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWords_;
  QCheckBox* regularExpression_;
  QLabel* result_;
};

}  // namespace toolkit
