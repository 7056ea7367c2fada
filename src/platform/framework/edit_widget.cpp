#include "platform/framework/control_widgets.h"

#include <QKeyEvent>

namespace framework {

EditWidget::EditWidget(bool digits_only, QWidget* parent)
    : QLineEdit(parent), digits_only_(digits_only) {}

void EditWidget::keyPressEvent(QKeyEvent* event) {
  if (digits_only_ && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QString text = event->text();
    bool refused = false;
    for (const QChar c : text) {
      // Control characters (Backspace, Tab, Enter) are not typing; only printable ones are judged.
      if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) refused = true;
    }
    if (refused) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace framework
