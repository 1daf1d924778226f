#pragma once

#include <QFont>
#include <QStringList>
#include <string>
#include <string_view>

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

// The font dialog, starting from Font (its face as it resolves on this system) and keeping
// the confirmed choice there.
class TFontDialog {
 public:
  QFont Font;

  // Runs the dialog modally; true when the user confirmed a font.
  bool Execute(QWidget* parent);
};

}  // namespace toolkit
