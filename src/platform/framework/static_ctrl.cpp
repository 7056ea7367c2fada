/*
 * Shows an icon on the QLabel behind a static control and hands it back later.
 */
#include "platform/framework/static_ctrl.h"

#include <QLabel>
#include <QVariant>

namespace {
constexpr char kIconProperty[] = "framework.icon";
constexpr int kIconSize = 32;
}  // namespace

HICON CStatic::SetIcon(const HICON& icon) {
  auto* label = qobject_cast<QLabel*>(GetSafeHwnd());
  if (!label) return HICON();
  const HICON previous = GetIcon();
  // The pixmap is a 32 by 32 rendering, so the icon itself is stored for GetIcon(). Before the
  // first call the property reads as a null icon.
  label->setProperty(kIconProperty, QVariant::fromValue(icon));
  label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
  return previous;
}

HICON CStatic::GetIcon() const {
  auto* label = qobject_cast<QLabel*>(GetSafeHwnd());
  if (!label) return HICON();
  return label->property(kIconProperty).value<QIcon>();
}
