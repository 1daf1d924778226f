#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

#include "toolkit/LogView.h"

namespace testing_support {

// A caption as it is drawn: "&" marks the access key and "&&" draws one "&".
inline QString WithoutMnemonic(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// The text a sighted user reads on a control that shows text, or a null string for one that
// shows none.
inline QString ShownText(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
      QTextDocument document;
      document.setHtml(text);
      return document.toPlainText();
    }
    return label->buddy() != nullptr ? WithoutMnemonic(text) : text;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return WithoutMnemonic(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return WithoutMnemonic(group->title());
  return {};
}

// What a screen reader reads of the control: its accessible name, and for a text view (an edit
// control or the log view) its text, through its accessible text interface.
inline QString ReadAloud(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible == nullptr) return {};
  if (QAccessibleTextInterface* text = accessible->textInterface()) {
    // Lines come as paragraph separators, as the view holds them.
    return text->text(0, text->characterCount()).replace(QChar::ParagraphSeparator, u'\n');
  }
  return accessible->text(QAccessible::Name);
}

// The lines a log view paints, joined by "\n".
inline QString PaintedLines(const toolkit::TLogView& view) {
  QStringList lines;
  for (int line = 0; line < view.StoredLineCount(); ++line) lines << view.LineText(line);
  return lines.join(u'\n');
}

// Every control of the form whose shown text a screen reader does not read as it is shown,
// each as "object name or class: shown text / read text". Empty when all can be read.
inline std::vector<std::string> UnreadableControls(QWidget* form) {
  std::vector<std::string> unreadable;
  QList<QWidget*> widgets = form->findChildren<QWidget*>();
  widgets.prepend(form);
  for (QWidget* widget : widgets) {
    if (widget != form && !widget->isVisibleTo(form)) continue;
    QString shown;
    if (widget == form) {
      shown = form->windowTitle();
    } else if (auto* view = qobject_cast<QPlainTextEdit*>(widget)) {
      shown = view->toPlainText();
    } else if (auto* log = qobject_cast<toolkit::TLogView*>(widget)) {
      shown = PaintedLines(*log);
    } else {
      shown = ShownText(widget);
    }
    if (shown.isEmpty()) continue;
    const QString read = widget == form
                             ? QAccessible::queryAccessibleInterface(form)->text(QAccessible::Name)
                             : ReadAloud(widget);
    if (read != shown) {
      const QString name = widget->objectName().isEmpty()
                               ? QString::fromLatin1(widget->metaObject()->className())
                               : widget->objectName();
      unreadable.push_back(
          (name + QStringLiteral(": ") + shown + QStringLiteral(" / ") + read).toStdString());
    }
  }
  return unreadable;
}

}  // namespace testing_support
