#pragma once

#include <QIcon>

// The program's icon in the sizes it is drawn in (16, 32, 48 and 256 pixels). The program's
// start sets it as the application's window icon, which the about box then shows.
QIcon ApplicationIcon();
