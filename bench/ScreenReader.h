#pragma once

#include <QAccessible>

namespace bench {

// An assistive technology that listens while it lives: accessibility is switched on and every
// event goes to a bridge that does what the desktop's bridge does for a listening screen
// reader: it takes the text of each change and asks for the caret's offset on each move.
class ScreenReader {
 public:
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Units of text the bridge was handed, and events it heard, since the start.
  static long long UnitsHeard();
  static long long EventsHeard();

 private:
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace bench
