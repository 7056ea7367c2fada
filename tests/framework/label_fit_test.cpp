// A label box grows to hold its text from the side its alignment holds fixed, never shrinks
// below its template box, and goes back to that box for a short text.
#include "platform/framework/label_fit.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct AlignCase {
  const char* what;
  Qt::Alignment alignment;
  bool frame;
};

constexpr AlignCase kCases[] = {
    {"left, top", Qt::AlignLeft | Qt::AlignTop, false},
    {"right, top", Qt::AlignRight | Qt::AlignTop, false},
    {"centred, top, sunken", Qt::AlignHCenter | Qt::AlignTop, true},
    {"left, vertically centred", Qt::AlignLeft | Qt::AlignVCenter, false},
    {"right, bottom, sunken", Qt::AlignRight | Qt::AlignBottom, true},
};

TEST(FrameworkLabelFit, GrowsFromTheSideItsAlignmentHoldsAndKeepsItsTemplateBox) {
  QWidget parent;
  parent.resize(600, 300);
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(12);
  for (const AlignCase& c : kCases) {
    SCOPED_TRACE(c.what);
    QLabel label(&parent);
    label.setFont(font);
    label.setAlignment(c.alignment);
    label.setIndent(0);
    if (c.frame) label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const QRect box(200, 100, 20, 8);  // too small for any line of text
    framework::SetTemplateBox(&label, box);

    label.setText(QStringLiteral(u"8888888 不透明"));
    framework::FitLabelToText(&label);
    const QRect grown = label.geometry();
    const QFontMetrics metrics(font);
    EXPECT_GE(label.contentsRect().width(), metrics.horizontalAdvance(label.text()));
    EXPECT_GE(label.contentsRect().height(), metrics.boundingRect(label.text()).height());
    if (c.alignment & Qt::AlignLeft) {
      EXPECT_EQ(grown.left(), box.left());
    }
    if (c.alignment & Qt::AlignRight) {
      EXPECT_EQ(grown.right(), box.right());
    }
    if (c.alignment & Qt::AlignHCenter) {
      EXPECT_LE(std::abs(grown.center().x() - box.center().x()), 1);
    }
    if (c.alignment & Qt::AlignTop) {
      EXPECT_EQ(grown.top(), box.top());
    }
    if (c.alignment & Qt::AlignBottom) {
      EXPECT_EQ(grown.bottom(), box.bottom());
    }
    if (c.alignment & Qt::AlignVCenter) {
      EXPECT_LE(std::abs(grown.center().y() - box.center().y()), 1);
    }

    // A text that fits the template box gives the template box back, not a smaller one.
    label.setText(QString());
    framework::FitLabelToText(&label);
    EXPECT_EQ(label.geometry(), box);
  }
  // A label the template did not place is left where it is.
  QLabel free_label(QStringLiteral(u"不透明 8888888"), &parent);
  free_label.setGeometry(10, 10, 5, 5);
  framework::FitLabelToText(&free_label);
  EXPECT_EQ(free_label.geometry(), QRect(10, 10, 5, 5));
}

}  // namespace
