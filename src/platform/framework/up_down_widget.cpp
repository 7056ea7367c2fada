/*
 * Turns arrow presses, by mouse on the widget or by Up and Down in the buddy, into steps of a
 * bounded position. Press() notes the direction and start time and steps at once; Tick() repeats
 * the step, driven by the timer for the mouse and by keyboard auto-repeat for keys; Release() ends
 * the hold. Both steps go through Step(), which with UDS_SETBUDDYINT starts from the number in the
 * buddy and writes the result back. held_ is 1 for up, -1 for down and 0 when no arrow is held.
 */
#include "platform/framework/control_widgets.h"
#include "platform/framework/test_hook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace framework {
namespace {

// The repeat timing of a held arrow: the first repeat after a short pause, then a steady rate.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

QString FormatBuddyInt(int value, bool thousands) {
  // Widened before the negation, because -INT_MIN does not fit an int.
  QString digits = QString::number(value < 0 ? -static_cast<std::int64_t>(value) : value);
  if (thousands) {
    // Works from the right so that pending insert positions stay valid: 1234567 gets a comma at 4,
    // then at 1, giving 1,234,567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  }
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

// Takes outer blanks, one leading sign and commas at whatever place after it: "-1,234" gives -1234
// and "1,2" gives 12. An empty text, a lone sign or "12a" returns false and leaves *value
// untouched.
bool ParseBuddyInt(const QString& text, int* value) {
  const QString trimmed = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+'))) {
    negative = trimmed[i] == QLatin1Char('-');
    ++i;
  }
  std::int64_t magnitude = 0;
  bool any_digit = false;
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (c == QLatin1Char(',')) continue;
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    magnitude = magnitude * 10 + (c.unicode() - '0');
    any_digit = true;
    // Keeps long digit strings from overflowing the 64-bit sum, yet lets the magnitude of INT_MIN
    // through: 2147483648 passes here and is refused below unless negative.
    if (magnitude > static_cast<std::int64_t>(INT_MAX) + 1) return false;
  }
  if (!any_digit) return false;
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT_MAX || signed_value < INT_MIN) return false;
  *value = static_cast<int>(signed_value);
  return true;
}

UpDownWidget::UpDownWidget(DWORD style, QWidget* parent) : QWidget(parent), style_(style) {
  // Clicking an arrow leaves the keyboard focus where it was, for instance in the buddy.
  setFocusPolicy(Qt::NoFocus);
  repeat_.setSingleShot(false);
  connect(&repeat_, &QTimer::timeout, this, [this] {
    // The first timeout comes after the long pause; from here on the running timer uses the short
    // interval.
    repeat_.setInterval(kRepeatMs);
    Tick();
  });
}

UpDownWidget::~UpDownWidget() {
  if (buddy_) buddy_->removeEventFilter(this);
}

void UpDownWidget::SetBuddy(QWidget* buddy) {
  if (buddy_) buddy_->removeEventFilter(this);
  buddy_ = buddy;
  if (buddy_ && (style_ & UDS_ARROWKEYS)) buddy_->installEventFilter(this);
}

// Does not rewrite the buddy. With 80 shown, a new range of 0..50 moves the position to 50, and
// under UDS_SETBUDDYINT Pos() returns 50 with an error until the text changes.
void UpDownWidget::SetRange(int lower, int upper) {
  if (lower > upper) std::swap(lower, upper);
  lower_ = lower;
  upper_ = upper;
  pos_ = std::clamp(pos_, lower_, upper_);
}

int UpDownWidget::SetPos(int pos) {
  const int previous = pos_;
  pos_ = std::clamp(pos, lower_, upper_);
  WriteBuddy();
  return previous;
}

// A typed number is returned without being stored; Step() is what adopts it. Step() clamps a
// number outside the range, whereas here it counts as an error.
int UpDownWidget::Pos(bool* error) const {
  if (style_ & UDS_SETBUDDYINT) {
    auto* edit = qobject_cast<QLineEdit*>(buddy_.data());
    int value = 0;
    if (edit && ParseBuddyInt(edit->text(), &value) && value >= lower_ && value <= upper_) {
      if (error) *error = false;
      return value;
    }
    if (error) *error = true;
    return pos_;
  }
  if (error) *error = false;
  return pos_;
}

void UpDownWidget::SetAccel(std::vector<UDACCEL> accel) {
  // IncrementForHeldTime() relies on ascending nSec. Entries with equal nSec keep their given
  // order, so the later one wins.
  std::stable_sort(accel.begin(), accel.end(),
                   [](const UDACCEL& a, const UDACCEL& b) { return a.nSec < b.nSec; });
  accel_ = std::move(accel);
}

int UpDownWidget::IncrementForHeldTime() const {
  const auto held = SteadyNow() - held_since_;
  // The first entry applies even before its own time is reached. With (0, 1), (2, 5), (5, 20) and
  // 3 seconds held, the loop takes 1, then 5, and leaves 20 out.
  int increment = accel_.empty() ? 1 : static_cast<int>(accel_.front().nInc);
  for (const UDACCEL& entry : accel_) {
    if (held >= std::chrono::seconds(entry.nSec)) increment = static_cast<int>(entry.nInc);
  }
  return increment;
}

void UpDownWidget::Step(int delta) {
  // The buddy's text is the truth when it holds a number: the user may have typed one.
  if (style_ & UDS_SETBUDDYINT) {
    auto* edit = qobject_cast<QLineEdit*>(buddy_.data());
    int typed = 0;
    if (edit && ParseBuddyInt(edit->text(), &typed)) pos_ = std::clamp(typed, lower_, upper_);
  }
  // In 64 bits, since a step near INT_MAX or INT_MIN would overflow an int.
  std::int64_t next = static_cast<std::int64_t>(pos_) + delta;
  // Wrapping lands on the opposite limit and drops the overshoot: in 0..100, 98 plus 5 gives 0,
  // not 2.
  if (next > upper_) next = (style_ & UDS_WRAP) ? lower_ : upper_;
  if (next < lower_) next = (style_ & UDS_WRAP) ? upper_ : lower_;
  pos_ = static_cast<int>(next);
  WriteBuddy();
}

void UpDownWidget::WriteBuddy() {
  if (!(style_ & UDS_SETBUDDYINT)) return;
  if (auto* edit = qobject_cast<QLineEdit*>(buddy_.data())) {
    edit->setText(FormatBuddyInt(pos_, !(style_ & UDS_NOTHOUSANDS)));
  }
}

void UpDownWidget::Press(int direction) {
  held_ = direction;
  // Must precede the increment lookup, or a new press would measure its time from the previous
  // hold and could start accelerated.
  held_since_ = SteadyNow();
  Step(direction * IncrementForHeldTime());
}

bool UpDownWidget::Tick() {
  if (held_ == 0) return false;
  Step(held_ * IncrementForHeldTime());
  return true;
}

void UpDownWidget::Release() {
  held_ = 0;
  repeat_.stop();
}

void UpDownWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int half = height() / 2;
  // The lower half takes the odd pixel: a height of 17 gives 8 and 9. mousePressEvent() splits at
  // the same height() / 2, so clicks match the picture.
  const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
  for (int i = 0; i < 2; ++i) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = halves[i];
    const bool down = (i == 0 && held_ > 0) || (i == 1 && held_ < 0);
    button.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = halves[i].adjusted(2, 1, -2, -1);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                           &arrow, &painter, this);
  }
}

void UpDownWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) {
    QWidget::mousePressEvent(event);
    return;
  }
  Press(event->position().y() < height() / 2 ? +1 : -1);
  // Also restores the long first pause after an earlier hold shortened the interval.
  repeat_.start(kFirstRepeatMs);
  update();
  event->accept();
}

void UpDownWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Release();
    update();
  }
  event->accept();
}

bool UpDownWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != buddy_ || !isEnabled()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) return false;
    const int direction = key->key() == Qt::Key_Up ? +1 : -1;
    if (event->type() == QEvent::KeyPress) {
      // The keyboard's own auto-repeat drives a held key; the time held picks the step.
      if (key->isAutoRepeat() && held_ == direction) {
        Tick();
      } else {
        // Reached by a first press, or by a repeat of the arrow that is not the held one; both
        // restart the held time.
        Press(direction);
      }
    } else if (!key->isAutoRepeat()) {
      // Auto-repeat can send releases too; ending the hold on those would reset the held time and
      // stop the acceleration.
      Release();
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace framework
