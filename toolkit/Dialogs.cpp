#include "toolkit/Dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <algorithm>

#include "toolkit/AnsiQt.h"
#include "toolkit/Fonts.h"

namespace toolkit {
namespace {

// Qt's file dialog keeps its state (history, last folder, view, sidebar) in Qt's own settings
// file in the user's configuration folder, read when a dialog is made and written when it goes.
// The program writes nothing but its two INI files and needs none of that state, so settings
// of the user scope point below a device file, where no folder or file can ever be made: Qt
// reads nothing there and its writes fail quietly. Set before every dialog, since anything
// may have moved the path meanwhile.
void KeepQtSettingsUnwritten() {
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  }
}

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
  KeepQtSettingsUnwritten();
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

const std::vector<TFontDialog::NamedColor>& TFontDialog::Colors() {
  // The platform font dialog's list: the sixteen colours of the standard palette.
  static const std::vector<NamedColor> colors = {
      {"Black", QColor(0x00, 0x00, 0x00)},  {"Maroon", QColor(0x80, 0x00, 0x00)},
      {"Green", QColor(0x00, 0x80, 0x00)},  {"Olive", QColor(0x80, 0x80, 0x00)},
      {"Navy", QColor(0x00, 0x00, 0x80)},   {"Purple", QColor(0x80, 0x00, 0x80)},
      {"Teal", QColor(0x00, 0x80, 0x80)},   {"Gray", QColor(0x80, 0x80, 0x80)},
      {"Silver", QColor(0xC0, 0xC0, 0xC0)}, {"Red", QColor(0xFF, 0x00, 0x00)},
      {"Lime", QColor(0x00, 0xFF, 0x00)},   {"Yellow", QColor(0xFF, 0xFF, 0x00)},
      {"Blue", QColor(0x00, 0x00, 0xFF)},   {"Fuchsia", QColor(0xFF, 0x00, 0xFF)},
      {"Aqua", QColor(0x00, 0xFF, 0xFF)},   {"White", QColor(0xFF, 0xFF, 0xFF)},
  };
  return colors;
}

namespace {

QIcon Swatch(const QColor& color) {
  QPixmap swatch(24, 12);
  swatch.fill(color);
  QPainter painter(&swatch);
  painter.setPen(Qt::black);
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  return QIcon(swatch);
}

// The colour list: the standard colours, and the starting colour as "Custom" when it is none
// of them; the starting colour is selected.
QComboBox* MakeColorList(QWidget* parent, const QColor& start) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QStringLiteral("Color"));
  list->setAccessibleName(QStringLiteral("Color"));
  for (const TFontDialog::NamedColor& named : TFontDialog::Colors()) {
    list->addItem(Swatch(named.color), QString::fromLatin1(named.name), named.color);
  }
  const QColor opaque = start.isValid() ? start.toRgb() : QColor(Qt::black);
  int index = -1;
  for (int i = 0; i < list->count() && index < 0; ++i) {
    if (list->itemData(i).value<QColor>().rgb() == opaque.rgb()) index = i;
  }
  if (index < 0) {
    list->addItem(Swatch(opaque), QStringLiteral("Custom"), opaque);
    index = list->count() - 1;
  }
  list->setCurrentIndex(index);
  return list;
}

// The dialog's effects group (the one holding the strikeout and underline boxes), where the
// platform's dialog has its colour list; the sample group shows the text in the colour.
QGroupBox* EffectsGroup(QFontDialog& dialog) {
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (group->findChild<QCheckBox*>() != nullptr) return group;
  }
  return nullptr;
}

QLineEdit* SampleText(QFontDialog& dialog) {
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (group->findChild<QCheckBox*>() != nullptr) continue;
    if (auto* sample = group->findChild<QLineEdit*>()) return sample;
  }
  return nullptr;
}

// Puts the colour list with its label into the effects group, or below everything else when
// the dialog has no such group.
void PlaceColorList(QFontDialog& dialog, QLabel* label, QComboBox* list) {
  QGroupBox* effects = EffectsGroup(dialog);
  if (auto* column = effects != nullptr ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr) {
    label->setParent(effects);
    list->setParent(effects);
    column->addWidget(label);
    column->addWidget(list);
    return;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(list, row + 1, 0);
  } else if (dialog.layout() != nullptr) {
    dialog.layout()->addWidget(label);
    dialog.layout()->addWidget(list);
  }
}

}  // namespace

bool TFontDialog::Execute(QWidget* parent) {
  // A requested face that is a substitute name is not in the dialog's list; start it from
  // the face it resolves to.
  QFont start = Font;
  start.setFamily(QFontInfo(Font).family());
  QFontDialog dialog(start, parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);

  QComboBox* colors = MakeColorList(&dialog, Color);
  auto* label = new QLabel(QStringLiteral("&Color:"), &dialog);
  label->setBuddy(colors);
  PlaceColorList(dialog, label, colors);
  QLineEdit* sample = SampleText(dialog);
  const auto showColor = [colors, sample] {
    if (sample != nullptr) SetTextColor(sample, colors->currentData().value<QColor>());
  };
  QObject::connect(colors, &QComboBox::currentIndexChanged, &dialog, showColor);
  showColor();

  if (dialog.exec() != QDialog::Accepted) return false;
  Font = dialog.selectedFont();
  Color = colors->currentData().value<QColor>();
  return true;
}

}  // namespace toolkit
