/*
 * Forwards a trackbar view's range, position and step sizes to the QSlider behind its window
 * handle; without one the setters do nothing and the getters give 0. The slider holds the state,
 * and nothing is cached here.
 */
#include "platform/framework/slider_ctrl.h"

#include <QSlider>

#include <algorithm>

namespace {
QSlider* SliderOf(const CWnd* wnd) { return qobject_cast<QSlider*>(wnd->GetSafeHwnd()); }
}  // namespace

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL) {
  QSlider* slider = SliderOf(this);
  if (!slider) return;
  if (nMin > nMax) std::swap(nMin, nMax);
  slider->setRange(nMin, nMax);
  // Overwrites an earlier SetPageSize(), so a custom page size must be set after the range. 0..100
  // gives 20; 0..3 divides to 0 and is raised to 1.
  slider->setPageStep(std::max(1, (nMax - nMin) / 5));
}

// Goes through SetRange(), so the page size is recomputed and crossed limits are swapped: 150 on
// 0..100 gives 100..150.
void CSliderCtrl::SetRangeMin(int nMin, BOOL redraw) { SetRange(nMin, GetRangeMax(), redraw); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL redraw) { SetRange(GetRangeMin(), nMax, redraw); }

int CSliderCtrl::GetRangeMin() const {
  QSlider* slider = SliderOf(this);
  return slider ? slider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const {
  QSlider* slider = SliderOf(this);
  return slider ? slider->maximum() : 0;
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
  nMin = GetRangeMin();
  nMax = GetRangeMax();
}

void CSliderCtrl::SetPos(int nPos) {
  // QSlider bounds the value itself, so no clamp is needed.
  if (QSlider* slider = SliderOf(this)) slider->setValue(nPos);
}

int CSliderCtrl::GetPos() const {
  // The slider position, not value(): inside a move's notification only it is already new.
  QSlider* slider = SliderOf(this);
  return slider ? slider->sliderPosition() : 0;
}

int CSliderCtrl::SetPageSize(int nSize) {
  QSlider* slider = SliderOf(this);
  if (!slider) return 0;
  const int previous = slider->pageStep();
  slider->setPageStep(nSize);
  return previous;
}

int CSliderCtrl::GetPageSize() const {
  QSlider* slider = SliderOf(this);
  return slider ? slider->pageStep() : 0;
}

int CSliderCtrl::SetLineSize(int nSize) {
  QSlider* slider = SliderOf(this);
  if (!slider) return 0;
  const int previous = slider->singleStep();
  slider->setSingleStep(nSize);
  return previous;
}

int CSliderCtrl::GetLineSize() const {
  QSlider* slider = SliderOf(this);
  return slider ? slider->singleStep() : 0;
}
