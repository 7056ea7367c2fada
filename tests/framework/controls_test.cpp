/*
 * Drives the framework's dialog controls through a real TestDialog, using synthetic key and mouse
 * events, window messages and direct calls. The tests then read the result from the control, from
 * its text or from the commands and scrolls that the dialog recorded. They pin down layout, range
 * limits, timed repeats, input filtering, radio grouping and notifications, and what remains once
 * the window is destroyed. Most steps build on the state the previous step left, so their order
 * within a test matters.
 */
#include "platform/framework/control_widgets.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/test_hook.h"
#include "test_dialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace framework_test;
using namespace std::chrono_literals;

// Gives each test a newly created and activated dialog and destroys its window afterwards. A
// failed Create is fatal in SetUp, so the test body does not run without a window.
class FrameworkControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    Activate(dialog);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  CSpinButtonCtrl* Spin(int id) { return static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(id)); }
  QWidget* Widget(int id) { return dialog.GetDlgItem(id)->GetSafeHwnd(); }

  // Delivers one press straight to the control, whichever widget has the focus. No release
  // follows, so the key counts as held until ReleaseKey is called; auto_repeat marks the press as
  // one of the keyboard's own repeats.
  void SendKey(int id, Qt::Key key, bool auto_repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), auto_repeat);
    QApplication::sendEvent(Widget(id), &press);
  }
  void ReleaseKey(int id, Qt::Key key) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(Widget(id), &release);
  }

  // Members are built in order and destroyed in reverse, so the hook is in place before the dialog
  // exists and outlives it.
  framework::ScopedPromptHook hook;
  TestDialog dialog;
};

TEST_F(FrameworkControls, GeometryFollowsDialogUnitsOfTheDialogFont) {
  const QFont font = dialog.GetSafeHwnd()->font();
  // The dialog face maps to a real face, with a face for Chinese behind it.
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
  ASSERT_GE(font.families().size(), 2);
  EXPECT_TRUE(QFontDatabase::writingSystems(font.families()[1])
                  .contains(QFontDatabase::SimplifiedChinese));
  const framework::BaseUnits units = framework::DialogBaseUnits(font);
  EXPECT_EQ(dialog.GetBaseUnitX(), units.cx);
  EXPECT_EQ(dialog.GetBaseUnitY(), units.cy);
  EXPECT_GT(units.cx, 4);
  EXPECT_GT(units.cy, units.cx);

  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // base height. With a base of 8 × 16, for example, 50 units across give 100 pixels and 12 units
  // down give 24.
  auto px = [&](int du) { return framework::MulDiv(du, units.cx, 4); };
  auto py = [&](int du) { return framework::MulDiv(du, units.cy, 8); };
  // A static 8 units tall holds a line of Chinese text; a CJK character is at most 8 wide.
  const QFontMetrics metrics(font);
  EXPECT_LE(metrics.boundingRect(QStringLiteral(u"作者：Pictora 开发组")).height(), py(8));
  EXPECT_LE(metrics.horizontalAdvance(QStringLiteral(u"水")), px(8));
  EXPECT_EQ(dialog.GetSafeHwnd()->size(), QSize(px(200), py(150)));
  EXPECT_EQ(Widget(kIdName)->geometry(), QRect(px(50), py(5), px(100), py(12)));
  EXPECT_EQ(Widget(kIdRun)->geometry(), QRect(px(10), py(125), px(50), py(14)));
  // The up-down sits inside the right edge of its buddy, which gives up that width.
  const QRect buddy = Widget(kIdAngle)->geometry();
  const QRect spin = Widget(kIdAngleSpin)->geometry();
  EXPECT_EQ(buddy.topLeft(), QPoint(px(50), py(20)));
  // QRect::right() is the last column inside the rectangle, hence the + 1 here and below. Buddy
  // and up-down together fill the 40 units that begin at x = 50.
  EXPECT_EQ(spin.left(), buddy.right() + 1);
  EXPECT_EQ(spin.right() + 1, px(50) + px(40));
  EXPECT_EQ(spin.height(), buddy.height());
  EXPECT_EQ(Spin(kIdAngleSpin)->GetBuddy(), dialog.GetDlgItem(kIdAngle));
}

TEST_F(FrameworkControls, UpDownStopsAtItsLimitsAndWritesTheBuddy) {
  CSpinButtonCtrl* spin = Spin(kIdAngleSpin);
  spin->SetRange(-180, 180);
  spin->SetPos(179);
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "179");
  SendKey(kIdAngle, Qt::Key_Up);
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "180");
  SendKey(kIdAngle, Qt::Key_Up);
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "180");  // no wrap
  ReleaseKey(kIdAngle, Qt::Key_Up);

  // A typed value is where the next step starts; the arrows bring it back into the range.
  dialog.SetDlgItemText(kIdAngle, "-179");
  // The first step goes from -179 to -180 and the second stays there, so the lower limit does not
  // wrap either.
  SendKey(kIdAngle, Qt::Key_Down);
  SendKey(kIdAngle, Qt::Key_Down);
  ReleaseKey(kIdAngle, Qt::Key_Down);
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "-180");
  EXPECT_EQ(spin->GetPos(), -180);
  dialog.SetDlgItemText(kIdAngle, "5000");
  // The typed value is brought into the range before the step is taken: 5000 becomes 180, then
  // 179. Stepping first would give 4999 and end at 180.
  SendKey(kIdAngle, Qt::Key_Down);
  ReleaseKey(kIdAngle, Qt::Key_Down);
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "179");

  // The send-message form packs the 16-bit limits as (upper, lower).
  dialog.GetDlgItem(kIdXSpin)->SendMessage(UDM_SETRANGE32, 0, 999999);
  int lower = -1, upper = -1;
  Spin(kIdXSpin)->GetRange32(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 999999);
  // The low word 0x00B4 is the upper limit, 180. The high word 0xFF4C is the lower limit and must
  // be read as a signed 16-bit number, which gives -180.
  spin->SendMessage(UDM_SETRANGE, 0, static_cast<LPARAM>(0xFF4C00B4u));
  spin->GetRange32(lower, upper);
  EXPECT_EQ(lower, -180);
  EXPECT_EQ(upper, 180);
  // Without UDS_NOTHOUSANDS the buddy gets separators, and reads back through them.
  Spin(kIdXSpin)->SetPos(1234567);
  // The position is first cut to the upper limit of 999999 set above, then written with its
  // separator.
  EXPECT_EQ(dialog.GetDlgItemText(kIdX), "999,999");
  EXPECT_EQ(Spin(kIdXSpin)->GetPos(), 999999);
}

TEST_F(FrameworkControls, HeldArrowAcceleratesByTheTable) {
  // The test sets the time itself, so hold times are exact and nothing waits. The press below
  // happens at 10 s, and the hold is measured from there.
  framework::ScopedTestClock clock(10s);
  // Each pair holds the seconds an arrow has been held and the step from then on. The last entry
  // whose time has been reached applies, so 2.9 s still steps by 10 and 3 s steps by 20.
  static constexpr UDACCEL kAccel[] = {{0, 1}, {1, 5}, {2, 10}, {3, 20}};
  CSpinButtonCtrl* spin = Spin(kIdXSpin);
  spin->SetRange32(0, 999999);
  spin->SetPos(0);
  ASSERT_TRUE(spin->SetAccel(4, kAccel));

  // The mouse on the up arrow, held: each repeat steps by the entry for the time held.
  QWidget* arrows = Widget(kIdXSpin);
  // One pixel below the top edge lies in the upper half of the control, which is the up arrow. The
  // press itself already makes the first step.
  QTest::mousePress(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(arrows->width() / 2, 1));
  EXPECT_EQ(spin->GetPos(), 1);
  struct Step {
    std::chrono::milliseconds at;
    int pos;
  };
  // Positions add up from the 1 left by the press: 999 ms adds 1 to reach 3, while 1000 ms adds 5
  // to reach 8. A tick makes a single step however long the gap was, so going from 3 s to 9 s adds
  // just 20.
  static constexpr Step kSteps[] = {{400ms, 2}, {999ms, 3}, {1000ms, 8}, {1500ms, 13},
                                    {2000ms, 23}, {2900ms, 33}, {3000ms, 53}, {9000ms, 73}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.at.count());
    clock.Set(10s + step.at);
    ASSERT_TRUE(framework::TickHeldArrow(*spin));
    EXPECT_EQ(spin->GetPos(), step.pos);
  }
  QTest::mouseRelease(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(arrows->width() / 2, 1));
  EXPECT_FALSE(framework::TickHeldArrow(*spin));

  // The Down key held in the buddy: the keyboard's repeats, with the same table.
  clock.Set(100s);
  SendKey(kIdX, Qt::Key_Down);
  EXPECT_EQ(spin->GetPos(), 72);
  // The key was pressed at 100 s with the position at 73, giving 72. One second held subtracts 5
  // for 67, and three seconds subtract 20 for 47.
  clock.Set(101s);
  SendKey(kIdX, Qt::Key_Down, /*auto_repeat=*/true);
  EXPECT_EQ(spin->GetPos(), 67);
  clock.Set(103s);
  SendKey(kIdX, Qt::Key_Down, /*auto_repeat=*/true);
  EXPECT_EQ(spin->GetPos(), 47);
  ReleaseKey(kIdX, Qt::Key_Down);
  clock.Set(200s);
  SendKey(kIdX, Qt::Key_Down);  // a new press starts at the first entry again
  EXPECT_EQ(spin->GetPos(), 46);
}

TEST_F(FrameworkControls, DigitsOnlyEditRefusesTypedLettersButTakesPastes) {
  auto* edit = WidgetOf<QLineEdit>(dialog, kIdAngle);
  edit->clear();
  edit->setFocus();
  QTest::keyClicks(edit, "1a-2.b3 ");
  EXPECT_EQ(edit->text(), QStringLiteral("123"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  // Pasted text skips the digit filter and goes in at the cursor, after "12". Code that reads such
  // an edit must therefore cope with signs, points and malformed numbers.
  QApplication::clipboard()->setText(QStringLiteral("-4.5"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("12-4.5"));
  // A plain edit takes every character.
  auto* name = WidgetOf<QLineEdit>(dialog, kIdName);
  name->clear();
  QTest::keyClicks(name, "a-1.");
  EXPECT_EQ(name->text(), QStringLiteral("a-1."));
}

TEST_F(FrameworkControls, RadioGroupsAreExclusiveWithinTheirOwnGroupOnly) {
  QTest::mouseClick(WidgetOf<QRadioButton>(dialog, kIdKindC), Qt::LeftButton);
  auto* kind_a = static_cast<CButton*>(dialog.GetDlgItem(kIdKindA));
  auto* kind_b = static_cast<CButton*>(dialog.GetDlgItem(kIdKindB));
  auto* kind_c = static_cast<CButton*>(dialog.GetDlgItem(kIdKindC));
  auto* mode_a = static_cast<CButton*>(dialog.GetDlgItem(kIdModeA));
  EXPECT_EQ(kind_c->GetCheck(), BST_CHECKED);
  EXPECT_EQ(kind_b->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(mode_a->GetCheck(), BST_CHECKED);  // the other group keeps its choice
  QTest::mouseClick(WidgetOf<QRadioButton>(dialog, kIdModeB), Qt::LeftButton);
  EXPECT_EQ(kind_c->GetCheck(), BST_CHECKED);
  EXPECT_EQ(mode_a->GetCheck(), BST_UNCHECKED);
  // A click made by the program is reported like one made with the mouse, so it appears in the
  // commands checked below.
  kind_a->Click();
  EXPECT_EQ(kind_c->GetCheck(), BST_UNCHECKED);
  // Clicks reach the handlers registered for the range; the mode radios have none.
  EXPECT_EQ(dialog.commands, (std::vector<int>{kIdKindC, kIdKindA}));
}

TEST_F(FrameworkControls, TrackbarReportsEveryMoveWithTheNewPosition) {
  auto* slider = static_cast<CSliderCtrl*>(dialog.GetDlgItem(kIdStrength));
  slider->SetRange(0, 100);
  slider->SetPos(50);
  EXPECT_TRUE(dialog.scrolls.empty());  // changes by the program are not reported

  QWidget* widget = Widget(kIdStrength);
  widget->setFocus();
  struct Move {
    Qt::Key key;
    UINT code;
    int pos;
  };
  // Each row starts where the previous one ended, beginning at 50, so rows cannot be reordered
  // alone. Right and Down raise the position by 1, Left and Up lower it by 1, and the page keys
  // move it by 20.
  static constexpr Move kMoves[] = {
      {Qt::Key_Right, TB_LINEDOWN, 51}, {Qt::Key_Up, TB_LINEUP, 50},
      {Qt::Key_Left, TB_LINEUP, 49},    {Qt::Key_Down, TB_LINEDOWN, 50},
      {Qt::Key_PageDown, TB_PAGEDOWN, 70}, {Qt::Key_PageUp, TB_PAGEUP, 50},
      {Qt::Key_End, TB_BOTTOM, 100},    {Qt::Key_Home, TB_TOP, 0},
  };
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.code);
    dialog.scrolls.clear();
    QTest::keyClick(widget, move.key);
    // One key click yields two reports, the move and then TB_ENDTRACK. The first must already
    // carry the new position.
    ASSERT_EQ(dialog.scrolls.size(), 2u);
    EXPECT_EQ(dialog.scrolls[0].code, move.code);
    EXPECT_EQ(dialog.scrolls[0].read_pos, move.pos);
    EXPECT_EQ(dialog.scrolls[1].code, TB_ENDTRACK);
    EXPECT_EQ(slider->GetPos(), move.pos);
  }
  // Home at the minimum still reports, as the move was asked for.
  dialog.scrolls.clear();
  QTest::keyClick(widget, Qt::Key_Home);
  EXPECT_EQ(dialog.scrolls.size(), 2u);
  EXPECT_EQ(slider->GetPos(), 0);
}

TEST_F(FrameworkControls, ControlsAnswerByIdForStateTextAndMessages) {
  CWnd* label = dialog.GetDlgItem(kIdLabel);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetWindowText(), "Static");
  dialog.SetDlgItemText(kIdLabel, "60");
  EXPECT_EQ(dialog.GetDlgItemText(kIdLabel), "60");
  EXPECT_EQ(label->GetControlKind(), ControlKind::kStatic);
  EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);

  CWnd* count = dialog.GetDlgItem(kIdCount);
  EXPECT_TRUE(count->IsWindowEnabled());
  // EnableWindow returns whether the control was disabled before the call, so disabling an enabled
  // control gives false. ShowWindow below likewise returns the earlier visibility and not success.
  EXPECT_FALSE(count->EnableWindow(FALSE));
  EXPECT_FALSE(count->IsWindowEnabled());
  EXPECT_TRUE(count->EnableWindow(TRUE));
  EXPECT_TRUE(count->IsWindowVisible());
  EXPECT_TRUE(count->ShowWindow(SW_HIDE));
  EXPECT_FALSE(count->IsWindowVisible());
  EXPECT_FALSE(count->ShowWindow(SW_SHOW));
  EXPECT_TRUE(count->IsWindowVisible());

  auto* progress = static_cast<CProgressCtrl*>(dialog.GetDlgItem(kIdProgress));
  // Here the low word is the minimum and the high word the maximum, the reverse of the order
  // UDM_SETRANGE uses.
  progress->SendMessage(PBM_SETRANGE, 0, MAKELONG(0, 100));
  EXPECT_EQ(progress->GetPos(), 0);
  progress->SendMessage(PBM_SETPOS, 40);
  EXPECT_EQ(progress->GetPos(), 40);
  // SetPos returns the previous position, 40, while the new one is cut from 500 to the maximum of
  // 100.
  EXPECT_EQ(progress->SetPos(500), 40);
  EXPECT_EQ(progress->GetPos(), 100);
  auto* slider = dialog.GetDlgItem(kIdStrength);
  slider->SendMessage(TBM_SETPOS, TRUE, 33);
  EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 33);

  EXPECT_TRUE(dialog.SetProp("brivolt", 1));
  EXPECT_EQ(dialog.GetProp("brivolt"), 1);
  // A name that was never set reads as 0, so a stored 0 could not be told from a missing property.
  EXPECT_EQ(dialog.GetProp("other"), 0);
  EXPECT_EQ(dialog.RemoveProp("brivolt"), 1);
  EXPECT_EQ(dialog.GetProp("brivolt"), 0);
}

// Uses no fixture, because the checks must begin before the window is created. The dialog object
// outlives its window and still answers afterwards, with zero or null.
TEST(FrameworkWindowLife, PropertiesAndControlsGoWithTheWindow) {
  TestDialog dialog;
  EXPECT_FALSE(dialog.SetProp("brivolt", 1));  // no window yet
  EXPECT_EQ(dialog.GetDlgItem(kIdName), nullptr);
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.SetProp("brivolt", 1));
  EXPECT_NE(dialog.GetDlgItem(kIdName), nullptr);
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.GetProp("brivolt"), 0);
  EXPECT_EQ(dialog.GetDlgItem(kIdName), nullptr);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

}  // namespace
