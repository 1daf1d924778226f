#pragma once

class QWidget;

namespace toolkit {

// Where a form is centred.
enum class Centring {
  // The free area (without panels) of the screen the form is on.
  OnItsScreen,
  // The whole primary screen.
  OnDesktop,
};

// Moves the form, keeping its size, so that its outer frame is centred where the rule says.
// Without a screen it stays put.
void CentreForm(QWidget* form, Centring rule);

}  // namespace toolkit
