/*
 * Converts between narrow locale text and QString, trying a strict conversion first and falling
 * back to one that still yields text.
 */
#include "platform/framework/text.h"

#include "platform/shell/text_conversion.h"

namespace framework {

QString ToQString(const std::string& text) {
  if (text.empty()) return QString();
  const std::string charset = shell::LocaleCharset();
  std::u16string wide;
  if (shell::NarrowToUtf16(text, charset, &wide)) {
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
  }
  // Not valid in the locale's set: still shown, the undecodable bytes as replacement marks.
  const std::u32string points = shell::NarrowToUtf32Lenient(text, charset);
  // Code points above U+FFFF become surrogate pairs here.
  return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

std::string ToNarrow(const QString& text) {
  if (text.isEmpty()) return std::string();
  // Built with an explicit length, so embedded nulls survive.
  const std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size()));
  std::string narrow;
  if (shell::Utf16ToNarrow(wide, shell::LocaleCharset(), &narrow)) return narrow;
  // The whole string turns to UTF-8, including characters the locale's set could hold.
  return text.toUtf8().toStdString();
}

}  // namespace framework
