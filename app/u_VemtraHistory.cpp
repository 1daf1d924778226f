// The recent-file history: the newest five opened files in the INI file named after the
// executable, listed at the end of the File menu. The file, not memory, holds the list.
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <string>

#include "app/HistoryLocation.h"
#include "app/u_Vemtra.h"
#include "platform/FileNames.h"
#include "platform/FolderAccess.h"
#include "platform/ProcessPaths.h"
#include "settings/IniFile.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/GuardedConnect.h"
#include "toolkit/Mnemonics.h"
#include "toolkit/core/MinimizeName.h"

namespace {

constexpr const char* kSection = "HISTORY";
constexpr const char* kKey = "LIST";
// With at most five entries, each can have a single digit as its menu mnemonic.
constexpr std::size_t kMaxEntries = 5;
// In pixels of the window's font, not characters; Menu_FileClick measures with that font's
// metrics.
constexpr int kEntryWidth = 200;

}  // namespace

std::string T_Vemtra::HistoryFileName() {
  return HistoryLocationFor(platform::ExecutablePath()).writeTo;
}

void T_Vemtra::LoadHistory() {
  // May differ from the file SaveHistory writes: until the per-user file exists the list comes
  // from beside the executable, and the first save carries it over.
  const TIniFile ini(HistoryLocationFor(platform::ExecutablePath()).readFrom);
  FHistory->SetCommaText(ini.ReadString(kSection, kKey, ""));
}

void T_Vemtra::SaveHistory() {
  const std::string fileName = HistoryFileName();
  // The per-user folder may not exist yet; if it cannot be made, the write below reports it.
  platform::CreateFolders(platform::ParentFolder(fileName));
  TIniFile ini(fileName);
  ini.WriteString(kSection, kKey, FHistory->CommaText());
}

void T_Vemtra::AddToHistory(const std::string& name) {
  // Starts from the stored list, so entries saved by another copy since the last load are kept.
  LoadHistory();
  for (std::size_t i = 0; i < FHistory->Count(); ++i) {
    if (platform::SameFileName((*FHistory)[i], name)) {
      // Removing the old entry moves a reopened file to the front: A,B,C,D,E with C reopened
      // becomes C,A,B,D,E. A new F drops the oldest instead and gives F,A,B,C,D.
      FHistory->Delete(i);
      break;
    }
  }
  if (FHistory->Count() == 0) {
    FHistory->Add(name);
  } else {
    if (FHistory->Count() >= kMaxEntries) {
      while (FHistory->Count() > kMaxEntries - 1) FHistory->Delete(FHistory->Count() - 1);
    }
    FHistory->Insert(0, name);
  }
  SaveHistory();
}

void T_Vemtra::Menu_FileClick() {
  // The loop runs over this copy of the list, because removeAction changes the menu's own.
  const QList<QAction*> items = Menu_File->actions();
  for (qsizetype i = FFileMenuBaseCount; i < items.size(); ++i) {
    Menu_File->removeAction(items[i]);
    items[i]->deleteLater();
  }
  LoadHistory();
  const QFontMetrics metrics(font());
  const auto width = [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(toolkit::ToQString(text));
  };
  for (std::size_t i = 0; i < FHistory->Count(); ++i) {
    const std::string shortName = toolkit::MinimizeName((*FHistory)[i], width, kEntryWidth);
    // The number is filled in first, so a "%1" inside a file name is not replaced. Escaping keeps
    // an "&" in the name from becoming a mnemonic.
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
                                 toolkit::EscapeMnemonics(toolkit::ToQString(shortName))),
                             this);
    toolkit::GuardedConnect(item, &QAction::triggered, this,
                            [this, item] { HistoryItemClick(item); });
    Menu_File->addAction(item);
  }
}

void T_Vemtra::HistoryItemClick(QAction* item) {
  // With 8 fixed actions, the action at index 9 is history entry 1. The shown text may be
  // shortened, so the full name is taken from FHistory.
  const qsizetype index = Menu_File->actions().indexOf(item) - FFileMenuBaseCount;
  // The argument refers into FHistory, which AddToHistory reloads; OpenLogFile copies it to
  // FLogFileName first and works with that copy.
  OpenLogFile((*FHistory)[static_cast<std::size_t>(index)]);
}
