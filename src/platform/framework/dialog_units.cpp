#include "platform/framework/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace framework {
namespace {

// Faces the Windows dialogs name that no Linux desktop has; all of them are the plain sans
// serif of the interface.
bool IsWindowsDialogFace(const QString& face) {
  static const QStringList kFaces = {
      QStringLiteral("MS Shell Dlg"),   QStringLiteral("MS Shell Dlg 2"),
      QStringLiteral("MS Sans Serif"),  QStringLiteral("Microsoft Sans Serif"),
      QStringLiteral("Tahoma"),         QStringLiteral("System"),
      QStringLiteral("宋体"),           QStringLiteral("SimSun"),
      QStringLiteral("新宋体"),         QStringLiteral("NSimSun"),
      QStringLiteral("微软雅黑"),       QStringLiteral("Microsoft YaHei"),
      QStringLiteral("Segoe UI"),
  };
  return face.isEmpty() || kFaces.contains(face, Qt::CaseInsensitive);
}

}  // namespace

QFont DialogFont(const char* face, int points) {
  const QString name = QString::fromUtf8(face ? face : "");
  QStringList families;
  if (!IsWindowsDialogFace(name)) families << name;
  families << QStringLiteral("DejaVu Sans") << QStringLiteral("Noto Sans CJK SC");
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(MulDiv(points > 0 ? points : 9, 96, 72));
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits units;
  units.cx = (width / 26 + 1) / 2;
  // The height of a line of the dialog's text. The layouts were made for a Chinese dialog
  // font, so a line holds Chinese too: its height is the tallest of the faces the text is set
  // in (the Chinese face stands higher than the Latin one), or 8 units would clip it.
  int ascent = metrics.ascent();
  int descent = metrics.descent();
  for (const QString& family : font.families()) {
    QFont face = font;
    face.setFamilies({family});
    const QFontMetrics face_metrics(face);
    ascent = std::max(ascent, face_metrics.ascent());
    descent = std::max(descent, face_metrics.descent());
  }
  units.cy = ascent + descent;
  if (units.cx < 1) units.cx = 1;
  if (units.cy < 1) units.cy = 1;
  return units;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace framework
