// The Qt widgets behind the controls whose behaviour Qt's stock widgets do not give: the
// digits-only edit, the trackbar with its notifications, and the up-down control.
#pragma once

#include "platform/framework/win_types.h"

#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

namespace framework {

// A single-line edit. With digits_only, typed characters other than 0-9 are refused; keys
// without text (navigation, Ctrl+V, Shift+Insert) and pasted text pass unchanged, because a
// validator would refuse pastes too.
class EditWidget : public QLineEdit {
 public:
  EditWidget(bool digits_only, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool digits_only_;
};

// A trackbar. Every user move reports (TB_* code, position) through on_scroll: arrow keys
// (Left/Up smaller, Right/Down larger), PageUp/PageDown, Home/End, clicks and drags, and
// TB_ENDTRACK when the key or the mouse button is released.
class TrackbarWidget : public QSlider {
 public:
  TrackbarWidget(Qt::Orientation orientation, QWidget* parent);
  std::function<void(UINT code, int pos)> on_scroll;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Report(UINT code, int pos);
};

// An up-down control: two arrows, a position in a range, an acceleration table, a buddy.
class UpDownWidget : public QWidget {
 public:
  UpDownWidget(DWORD style, QWidget* parent);
  ~UpDownWidget() override;

  void SetBuddy(QWidget* buddy);
  QWidget* Buddy() const { return buddy_; }
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  // Sets the position (clamped), writing the buddy with UDS_SETBUDDYINT; returns the previous.
  int SetPos(int pos);
  // The buddy's number when it holds one in range (error false), else the stored position.
  int Pos(bool* error) const;
  void SetAccel(std::vector<UDACCEL> accel);
  const std::vector<UDACCEL>& Accel() const { return accel_; }

  // Holding an arrow: direction +1 (up) or -1 (down). Press steps at once; Tick steps as the
  // repeat timer does, by the acceleration for the time held; Release stops.
  void Press(int direction);
  bool Tick();
  void Release();
  int held() const { return held_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int IncrementForHeldTime() const;
  void Step(int delta);
  void WriteBuddy();

  DWORD style_;
  QPointer<QWidget> buddy_;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
  std::vector<UDACCEL> accel_{UDACCEL{0, 1}};
  int held_ = 0;
  std::chrono::milliseconds held_since_{0};
  QTimer repeat_;
};

// Parses an up-down buddy's text: blanks, an optional '-', digits with optional ','
// separators. False when it is not such a number or does not fit an int.
bool ParseBuddyInt(const QString& text, int* value);

}  // namespace framework
