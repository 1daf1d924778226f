#pragma once

#include <cstdint>
#include <memory>

#include "app/u_Vemtra.h"

namespace bench {

// The main window, shown on the offscreen platform, with a cursor policy.
std::unique_ptr<T_Vemtra> ShownWindow(std::int32_t cursorPos);

// The paint a user would see: the log view at once, then whatever else is pending.
void Paint(T_Vemtra& window);

}  // namespace bench
