#include "platform/framework/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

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
  units.cy = metrics.ascent() + metrics.descent();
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
