#include "platform/framework/label_fit.h"

#include <QLabel>
#include <QRect>
#include <QTextLayout>
#include <QVariant>

#include <cmath>

namespace framework {
namespace {

constexpr char kTemplateBoxProperty[] = "framework.templateBox";

// The size a one-line text takes when Qt sets it in `font`: its advance (and the ink that
// overhangs it, as an italic or a wide last glyph does) by the height of its line, which is the
// tallest ascent plus the deepest descent of the faces that draw its characters.
QSize TextLineSize(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return QSize();
  const QFontMetrics metrics(font);
  const int overhang = std::max(0, metrics.boundingRect(text).right() + 1 - metrics.horizontalAdvance(text));
  // One pixel more each way: anti-aliased ink may spill into the next row or column.
  return QSize(static_cast<int>(std::ceil(line.naturalTextWidth())) + overhang + 1,
               static_cast<int>(std::ceil(line.ascent() + line.descent())) + 1);
}

// Grows [start, start + length) to `needed`, keeping the start, the end or the middle in place.
void Grow(int* start, int* length, int needed, bool keep_start, bool keep_end) {
  if (needed <= *length) return;
  const int extra = needed - *length;
  if (keep_end && !keep_start) {
    *start -= extra;
  } else if (!keep_start) {
    *start -= extra / 2;
  }
  *length = needed;
}

}  // namespace

void SetTemplateBox(QLabel* label, const QRect& box) {
  if (!label) return;
  label->setProperty(kTemplateBoxProperty, box);
  label->setGeometry(box);
}

void FitLabelToText(QLabel* label) {
  if (!label) return;
  const QVariant stored = label->property(kTemplateBoxProperty);
  if (!stored.isValid() || !label->pixmap().isNull()) return;
  QRect box = stored.toRect();
  const QString text = label->text();
  if (!text.isEmpty() && !text.contains(QLatin1Char('\n'))) {
    const QSize line = TextLineSize(text, label->font());
    const QMargins margins = label->contentsMargins();
    const int frame = 2 * label->margin();
    const int width = line.width() + margins.left() + margins.right() + frame;
    const int height = line.height() + margins.top() + margins.bottom() + frame;
    const Qt::Alignment align = label->alignment();
    int x = box.x(), w = box.width(), y = box.y(), h = box.height();
    Grow(&x, &w, width, (align & Qt::AlignLeft) != 0, (align & Qt::AlignRight) != 0);
    Grow(&y, &h, height, (align & Qt::AlignTop) != 0, (align & Qt::AlignBottom) != 0);
    box = QRect(x, y, w, h);
  }
  if (label->geometry() != box) label->setGeometry(box);
}

}  // namespace framework
