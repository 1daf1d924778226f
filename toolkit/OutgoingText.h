#pragma once

#include <QString>
#include <string_view>

namespace toolkit {

// Bytes of the view as other programs take them: Unicode, and every line break (CR LF, a lone
// CR or a lone LF) a single "\n", as text fields on this system hand text out.
QString ToOutgoingText(std::string_view ansi);

}  // namespace toolkit
