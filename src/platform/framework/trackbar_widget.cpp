#include "platform/framework/control_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace framework {
namespace {

bool IsTrackbarKey(int key) {
  switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

TrackbarWidget::TrackbarWidget(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  setRange(0, 100);
  setSingleStep(1);
  setPageStep(20);
  // Every action (keys, clicks beside the thumb, drags) is reported with the position it
  // produced: sliderPosition() is already the new one while actionTriggered runs.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    switch (action) {
      case SliderSingleStepAdd: Report(TB_LINEDOWN, 0); break;
      case SliderSingleStepSub: Report(TB_LINEUP, 0); break;
      case SliderPageStepAdd: Report(TB_PAGEDOWN, 0); break;
      case SliderPageStepSub: Report(TB_PAGEUP, 0); break;
      case SliderToMinimum: Report(TB_TOP, 0); break;
      case SliderToMaximum: Report(TB_BOTTOM, 0); break;
      case SliderMove: Report(TB_THUMBTRACK, sliderPosition()); break;
      default: break;
    }
  });
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { Report(TB_THUMBPOSITION, sliderPosition()); });
}

void TrackbarWidget::Report(UINT code, int pos) {
  if (on_scroll) on_scroll(code, pos);
}

void TrackbarWidget::keyPressEvent(QKeyEvent* event) {
  // The trackbar's own key map: Left and Up go toward the minimum, Right and Down toward the
  // maximum (Qt's horizontal slider would take Up as larger).
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right: case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: break;
  }
  if (action == SliderNoAction) {
    QSlider::keyPressEvent(event);
    return;
  }
  triggerAction(action);
  event->accept();
}

void TrackbarWidget::keyReleaseEvent(QKeyEvent* event) {
  if (IsTrackbarKey(event->key()) && !event->isAutoRepeat()) {
    Report(TB_ENDTRACK, 0);
    event->accept();
    return;
  }
  QSlider::keyReleaseEvent(event);
}

void TrackbarWidget::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) Report(TB_ENDTRACK, 0);
}

}  // namespace framework
