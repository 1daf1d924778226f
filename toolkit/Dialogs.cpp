#include "toolkit/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>

#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

QString NameWithDefaultExt(const QString& path, const QString& ext) {
  if (ext.isEmpty()) return path;
  const QFileInfo info(path);
  if (info.fileName().contains(u'.') || info.exists()) return path;
  return path + u'.' + ext;
}

}  // namespace

QStringList TOpenDialog::NameFilters(std::string_view filter) {
  const QStringList parts = ToQString(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    filters.push_back(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
  }
  return filters;
}

bool TOpenDialog::Execute(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  dialog.setSizeGripEnabled(true);
  if (!Title.empty()) dialog.setWindowTitle(ToQString(Title));

  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const auto index = std::clamp<qsizetype>(FilterIndex - 1, 0, filters.size() - 1);
    dialog.selectNameFilter(filters[index]);
  }

  const QString initialDir = ToQString(InitialDir);
  dialog.setDirectory(!initialDir.isEmpty() && QFileInfo(initialDir).isDir() ? initialDir
                                                                             : QDir::currentPath());
  if (!FileName.empty()) {
    const QFileInfo previous(ToQString(FileName));
    if (previous.isAbsolute() && previous.dir().exists()) dialog.setDirectory(previous.dir());
    dialog.selectFile(previous.fileName());
  }

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = ToAnsi(
      NameWithDefaultExt(QFileInfo(chosen.front()).absoluteFilePath(), ToQString(DefaultExt)));
  if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0) {
    FilterIndex = static_cast<int>(index) + 1;
  }
  return true;
}

bool TFontDialog::Execute(QWidget* parent) {
  // A requested face that is a substitute name is not in the dialog's list; start it from
  // the face it resolves to.
  QFont start = Font;
  start.setFamily(QFontInfo(Font).family());
  QFontDialog dialog(start, parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  Font = dialog.selectedFont();
  return true;
}

}  // namespace toolkit
