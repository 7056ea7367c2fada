/*
 * Gives a window's paint handler an object to draw icons with, and answers a few system size
 * queries. A painter exists only if the object is made while a DialogWindow is painting; without
 * one, DrawIcon returns FALSE.
 */
#include "platform/framework/paint_dc.h"

#include "platform/framework/internals.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {
// Shared by DrawIcon and GetSystemMetrics, so positions computed from the metrics fit the drawn
// icon.
constexpr int kIconSize = 32;
}  // namespace

CPaintDC::CPaintDC(CWnd* pWnd) {
  auto* window = pWnd ? dynamic_cast<framework::DialogWindow*>(pWnd->GetSafeHwnd()) : nullptr;
  // Qt lets a widget be painted only from its own paint event.
  if (window && window->painting()) painter_ = std::make_unique<QPainter>(window);
}

// Defined here because destroying the unique_ptr needs the full QPainter type.
CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::CanDraw() const { return painter_ ? TRUE : FALSE; }

BOOL CPaintDC::DrawIcon(int x, int y, const HICON& icon) {
  if (!painter_ || icon.isNull()) return FALSE;
  icon.paint(painter_.get(), QRect(x, y, kIconSize, kIconSize));
  return TRUE;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
      return kIconSize;
    case SM_CXSCREEN:
    case SM_CYSCREEN:
      if (QScreen* screen = QGuiApplication::primaryScreen()) {
        return nIndex == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
      }
      return 0;
    default:
      return 0;
  }
}
