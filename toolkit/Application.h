#pragma once

#include <exception>
#include <functional>
#include <string>

namespace toolkit {

// The application object: its title captions the main window and every message box, and its
// default error box shows every error that a handler raises.
class TApplication {
 public:
  static TApplication& Instance();

  void SetTitle(std::string ansiTitle);
  const std::string& Title() const noexcept { return title_; }

  // The default error box: a critical message box captioned with the title, one OK button,
  // modal. Shows ErrorBoxText of the error's message.
  void ShowException(const std::exception& error);

  // The message as the box shows it: a full stop is added when the last character sorts after
  // "." (a multi-byte last character always does).
  static std::string ErrorBoxText(const std::string& message);

  // Every handler (click, menu item, timer tick, form event) is entered through here. An error
  // it raises ends the handler; the box is shown once the handler has returned, queued to the
  // event loop, so that a timer whose tick failed keeps ticking behind the box.
  void Guard(const std::function<void()>& handler) noexcept;

  // Shown error boxes so far; lets tests wait for a box without polling widgets blindly.
  int ErrorBoxesShown() const noexcept { return errorBoxesShown_; }

 private:
  TApplication() = default;
  void ShowErrorBox(const std::string& message);

  std::string title_;
  int errorBoxesShown_ = 0;
};

// Whether the window system Qt will use can be reached. Asked before the QApplication is
// created, which would abort the process otherwise; MissingDisplayReason (DisplayCheck.h)
// gives the line that says what is missing.
bool DisplayAvailable();

}  // namespace toolkit
