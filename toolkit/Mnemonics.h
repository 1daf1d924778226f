#pragma once

#include <QString>

namespace toolkit {

// Qt takes "&" in a menu or button caption as the marker of the access key that follows.

// The text as a menu caption that shows it unchanged: each "&" doubled.
QString EscapeMnemonics(QString text);

// A caption as it is read aloud: each marker dropped, "&&" read as one "&". A "&" at the end
// marks nothing and stays.
QString WithoutMnemonics(const QString& caption);

}  // namespace toolkit
