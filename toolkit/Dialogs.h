#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace toolkit {

// The file-open dialog: Qt's own dialog (the same everywhere), resizable. Texts are byte
// strings in the active code page. Choosing a file never changes the working directory.
class TOpenDialog {
 public:
  // Pairs of description and patterns, all separated by "|":
  // "Log File|*.log|All|*.*". Several patterns of one entry are separated by ";".
  std::string Filter;
  // The entry selected when the dialog opens, counted from 1; afterwards the one chosen.
  int FilterIndex = 1;
  // Added with a "." to a chosen name that has no extension, unless a file of that very name
  // exists (an existing extensionless log is opened as it is).
  std::string DefaultExt;
  // Where the dialog starts; a name that is not a folder (an unexpanded "%windir%") leaves
  // the dialog in the working directory. A full path in FileName takes precedence.
  std::string InitialDir;
  std::string Title;
  // The chosen file's full path.
  std::string FileName;

  // Runs the dialog modally; true when the user confirmed a file name.
  bool Execute(QWidget* parent);

  // Qt's name filters for a filter text: "Log File (*.log)"; "*.*" matches every name.
  static QStringList NameFilters(std::string_view filter);
};

// The font dialog, starting from Font (its face as it resolves on this system) and Color, and
// keeping the confirmed choice there. As the platform's font dialog does, it offers the text
// colour in a list beside the font choice (a combo box named "Color" among the effects):
// the sixteen standard colours, and the starting colour as "Custom" when it is none of them.
class TFontDialog {
 public:
  QFont Font;
  QColor Color = Qt::black;

  // Runs the dialog modally; true when the user confirmed a font and colour.
  bool Execute(QWidget* parent);

  // The colours of the list, in its order: name (shown) and colour.
  struct NamedColor {
    const char* name;
    QColor color;
  };
  static const std::vector<NamedColor>& Colors();
};

}  // namespace toolkit
