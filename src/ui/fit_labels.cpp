#include "ui/fit_labels.h"

#include <QLabel>

#include "platform/framework/wnd.h"

void GrowLabelsToTheirText(CWnd& dialog) {
  QWidget* window = dialog.GetSafeHwnd();
  if (window == nullptr) return;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    // A wrapping label reports the height for its own width; one that does not wrap, one line.
    const int needed = label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    if (needed > label->height()) label->resize(label->width(), needed);
  }
}
