/*
 * Probes the executable's folder first; only when that is not writable does the per-user file's
 * existence decide where to read, while writing goes there either way.
 */
#include "app/HistoryLocation.h"

#include "platform/FileNames.h"
#include "platform/FolderAccess.h"
#include "platform/StateFolder.h"

HistoryLocation HistoryLocationFor(const std::string& executablePath) {
  const std::string beside = platform::ChangeFileExt(executablePath, ".ini");
  if (platform::CanWriteFolder(platform::ParentFolder(executablePath))) return {beside, beside};
  const std::string perUser =
      platform::UserStateFolder() + "/vemtra/" + platform::BareFileName(beside);
  return {platform::FileExists(perUser) ? perUser : beside, perUser};
}
