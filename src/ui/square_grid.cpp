/*
 * Shrinks the frame to a square in memory, then maps each part's centre from the old frame
 * rectangle to the new one, and resizes the frame widget last.
 */
#include "ui/square_grid.h"

#include <QWidget>

#include <algorithm>

#include "platform/framework/wnd.h"

void SquareAnchorGrid(CWnd& dialog, int frame_id, int first, int last) {
  CWnd* frame_view = dialog.GetDlgItem(frame_id);
  QWidget* frame = frame_view ? frame_view->GetSafeHwnd() : nullptr;
  if (frame == nullptr) return;
  const QRect old_frame = frame->geometry();
  const int side = std::min(old_frame.width(), old_frame.height());
  // An empty frame leaves here, before its width and height become divisors.
  if (side <= 0 || old_frame.width() == old_frame.height()) return;
  QRect new_frame(0, 0, side, side);
  new_frame.moveCenter(old_frame.center());

  // Each part keeps its place and extent relative to the frame; a cell keeps at least the size
  // its indicator is drawn at.
  const double sx = static_cast<double>(side) / old_frame.width();
  const double sy = static_cast<double>(side) / old_frame.height();
  for (int id = first; id <= last; ++id) {
    if (id == frame_id) continue;
    CWnd* view = dialog.GetDlgItem(id);
    QWidget* part = view ? view->GetSafeHwnd() : nullptr;
    if (part == nullptr) continue;
    const QRect r = part->geometry();
    // Mapping the centre rather than the corner keeps a cell in the middle of its slot when its
    // size is cut to a square below.
    const double cx = new_frame.left() + (r.center().x() + 0.5 - old_frame.left()) * sx;
    const double cy = new_frame.top() + (r.center().y() + 0.5 - old_frame.top()) * sy;
    const int w = std::max(1, static_cast<int>(r.width() * sx + 0.5));
    const int h = std::max(1, static_cast<int>(r.height() * sy + 0.5));
    const int fit = std::min(w, h);
    // Cells are square, lines keep their thickness.
    const bool line = r.width() <= 2 || r.height() <= 2;
    const int pw = line ? (r.width() <= 2 ? r.width() : w) : fit;
    const int ph = line ? (r.height() <= 2 ? r.height() : h) : fit;
    part->setGeometry(static_cast<int>(cx - pw / 2.0), static_cast<int>(cy - ph / 2.0), pw, ph);
  }
  frame->setGeometry(new_frame);
}
