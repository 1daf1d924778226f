#pragma once

#include <cstdint>
#include <string_view>

// Where the preferences file keeps the two settings, and what a missing or unreadable value
// reads as. The main window and the preferences dialog both read them.
namespace preferences {

inline constexpr std::string_view kSection = "APP";
inline constexpr std::string_view kCursorPos = "CURSORPOS";
inline constexpr std::string_view kRefresh = "REFRESH";
inline constexpr std::int32_t kDefaultCursorPos = 1;  // "Always bottom."
inline constexpr std::int32_t kDefaultRefreshSeconds = 5;

}  // namespace preferences
