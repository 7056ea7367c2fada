// Conversions between the program's narrow text (the locale's character set) and Qt's strings.
#pragma once

#include <QString>

#include <string>

namespace framework {

// Narrow text in the locale's character set to a QString. Bytes that do not decode become
// U+FFFD; nothing fails.
QString ToQString(const std::string& text);
inline QString ToQString(const char* text) { return ToQString(std::string(text ? text : "")); }
// A QString to narrow text in the locale's character set; characters without a form there
// fall back to UTF-8 bytes (never lost, never an exception).
std::string ToNarrow(const QString& text);
// Template captions are UTF-8 literals, whatever the locale.
inline QString FromUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

}  // namespace framework
