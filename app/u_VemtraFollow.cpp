// The follow engine: opening a log, watching its file age on the timer, and reloading it with
// the end marker, the caret placed by the cursor policy.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/u_Vemtra.h"
#include "platform/FileAge.h"
#include "platform/Sleep.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"

namespace {

constexpr std::string_view kEndMarker = "[ EOF ]";
constexpr std::uint32_t kReloadPauseMs = 500;

// The timer counts its period as unsigned milliseconds: a negative period lasts weeks.
std::uint32_t TimerPeriod(std::int32_t milliseconds) {
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace

void T_Vemtra::OpenLogFile(const std::string& name) {
  FLogFileName = name;
  StatusBar1->SetPanelText(1, FLogFileName);
  FLastFileAge = platform::FileAge(FLogFileName);
  ReloadLog(FLogFileName);
  FFollowState = lsFollowing;
  Timer->SetEnabled(true);
  UpdateControls();
  AddToHistory(FLogFileName);
}

void T_Vemtra::TimerTimer() {
  Timer->SetInterval(TimerPeriod(FRefreshMs));
  if (FileChanged(FLogFileName)) ReloadLog(FLogFileName);
}

bool T_Vemtra::FileChanged(const std::string& name) {
  const std::int32_t age = platform::FileAge(name);
  if (age <= FLastFileAge) return false;
  FLastFileAge = platform::FileAge(FLogFileName);
  return true;
}

void T_Vemtra::ReloadLog(const std::string& name) {
  platform::Sleep(kReloadPauseMs);
  FCaretLine = memLog->LineFromChar(memLog->SelStart());
  // The view gets the final text in one replacement, stripped first under cpAlwaysBottom.
  memLog->LoadFile(name, FCursorPos == cpAlwaysBottom);
  memLog->AppendLine(kEndMarker);
  if (FCursorPos == cpFix) {
    memLog->ScrollLineToTop(FCaretLine > 0 ? FCaretLine - 1 : 0);
    const toolkit::CharIndex start = memLog->LineIndex(FCaretLine);
    if (start != -1) memLog->SetSel(start, start);
    memLog->setFocus();
  }
  Timer->SetInterval(TimerPeriod(FRefreshMs));
  ShowLastLine();
}

void T_Vemtra::ShowLastLine() {
  memNewLn->Clear();
  const toolkit::LineNumber count = memLog->LineCount();
  // The line before the end marker; with no such line the view shows an empty one.
  memNewLn->AppendLine(memLog->Line(count - 2));
  StatusBar1->SetPanelText(0, "Line:" + std::to_string(count));
}
