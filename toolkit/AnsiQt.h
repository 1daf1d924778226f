#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts cross into Qt only here: the program's byte strings in the active ANSI code page
// become QStrings for the widgets, and back.
namespace toolkit {

QString ToQString(std::string_view ansi);
std::string ToAnsi(const QString& text);

// For the program's own texts, written as UTF-8 in the source.
inline QString Utf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace toolkit
