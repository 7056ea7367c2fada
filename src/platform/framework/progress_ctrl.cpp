/*
 * Forwards the range and position calls of a progress bar view to the QProgressBar behind its
 * window handle; without such a widget the setters do nothing and the getters give 0. Positions
 * are clamped before they reach Qt, because QProgressBar ignores a value outside its range.
 */
#include "platform/framework/progress_ctrl.h"

#include <QProgressBar>

#include <algorithm>

namespace {
QProgressBar* BarOf(const CWnd* wnd) { return qobject_cast<QProgressBar*>(wnd->GetSafeHwnd()); }
}  // namespace

void CProgressCtrl::SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
  if (QProgressBar* bar = BarOf(this)) {
    if (nLower > nUpper) std::swap(nLower, nUpper);
    // Taken before setRange(), which resets the bar when its value falls outside the new limits.
    // Going from 0..100 to 0..50, a position of 80 becomes 50.
    const int pos = std::clamp(bar->value() < bar->minimum() ? nLower : bar->value(), nLower, nUpper);
    bar->setRange(nLower, nUpper);
    bar->setValue(pos);
  }
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  nLower = nUpper = 0;
  if (QProgressBar* bar = BarOf(this)) {
    nLower = bar->minimum();
    nUpper = bar->maximum();
  }
}

int CProgressCtrl::SetPos(int nPos) {
  QProgressBar* bar = BarOf(this);
  if (!bar) return 0;
  const int previous = GetPos();
  bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
  return previous;
}

int CProgressCtrl::GetPos() const {
  QProgressBar* bar = BarOf(this);
  if (!bar) return 0;
  // QProgressBar reads minimum()-1 before any value was set; the bar is then at its start.
  return std::max(bar->value(), bar->minimum());
}

int CProgressCtrl::OffsetPos(int nPos) { return SetPos(GetPos() + nPos); }
