#pragma once

#include <QIcon>

// The toolbar's glyphs, drawn at 18 x 18; Qt derives their greyed form for disabled buttons.
namespace glyphs {

QIcon NoEntry();       // a red no-entry sign: Stop
QIcon CheckMark();     // a green check mark: Restart
QIcon CircleArrows();  // two green circular arrows: Refresh

}  // namespace glyphs
