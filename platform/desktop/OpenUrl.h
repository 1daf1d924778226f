#pragma once

#include <string>

namespace platform {

// Hands a web address (active code page) to the desktop, which opens it in the user's web
// browser. No shell is involved. Whether it worked is not reported.
void OpenUrl(const std::string& url);

}  // namespace platform
