#pragma once

#include <string>

namespace toolkit {

// Qt aborts the process when its window system cannot be reached. Called before the
// QApplication exists, this looks at the platform Qt will pick (QT_QPA_PLATFORM, or the
// default: X, or Wayland first in a Wayland session) and tries to reach it: the X server's
// socket named by DISPLAY, the Wayland compositor's socket.
// Platforms without a display (offscreen, minimal, ...) always pass. Returns "" when one of
// the candidate platforms can be reached, otherwise one line that says what is missing.
std::string MissingDisplayReason();

}  // namespace toolkit
