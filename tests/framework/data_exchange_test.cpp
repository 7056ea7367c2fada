/*
 * Drives the dialog data exchange in both directions on a live TestDialog: UpdateData(FALSE)
 * copies members into controls, and UpdateData(TRUE) reads the controls back. Both pass through
 * TestDialog::DoDataExchange, whose field order (name, angle, count, x, kind, option, mode,
 * strength) decides which members have already changed when a number fails to parse. The fixture
 * creates and activates a fresh dialog for each test. Its prompt hook records message boxes
 * instead of showing them, so error texts can be checked along with the values left behind.
 */
#include "platform/framework/test_hook.h"
#include "test_dialog.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace framework_test;

class FrameworkDataExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    Activate(dialog);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // The cast is not checked at run time, so the id must belong to an edit control; Button() needs
  // a button id in the same way.
  CEdit* Edit(int id) { return static_cast<CEdit*>(dialog.GetDlgItem(id)); }
  CButton* Button(int id) { return static_cast<CButton*>(dialog.GetDlgItem(id)); }

  // Declared before the dialog and therefore destroyed after it, so the hook is in place for the
  // dialog's whole life.
  framework::ScopedPromptHook hook;
  TestDialog dialog;
};

TEST_F(FrameworkDataExchange, FillsTheControlsFromTheMembers) {
  EXPECT_EQ(dialog.GetDlgItemText(kIdName), "初值");
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "0");  // 0.0 shows as the framework shows it
  EXPECT_EQ(dialog.GetDlgItemText(kIdCount), "7");
  EXPECT_EQ(Button(kIdKindA)->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(Button(kIdKindB)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(Button(kIdOption)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(Button(kIdModeA)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(static_cast<CSliderCtrl*>(dialog.GetDlgItem(kIdStrength))->GetPos(), 60);

  dialog.angle = 12.5;
  // -1 stands for no choice in a radio group, so the exchange has to clear the button that was
  // checked before.
  dialog.kind = -1;
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(dialog.GetDlgItemText(kIdAngle), "12.5");
  for (const int id : {kIdKindA, kIdKindB, kIdKindC}) EXPECT_EQ(Button(id)->GetCheck(), BST_UNCHECKED);
  EXPECT_TRUE(hook.Prompts().empty());
}

TEST_F(FrameworkDataExchange, TakesEveryKindOfValueFromTheControls) {
  dialog.SetDlgItemText(kIdName, " 新的 名字 ");
  dialog.SetDlgItemText(kIdAngle, "-42.25");
  dialog.SetDlgItemText(kIdCount, " +15 ");
  dialog.SetDlgItemText(kIdX, "999999");
  // A radio value is the zero-based place in its group: kIdKindC is the third of 110..112, giving
  // kind 2, and kIdModeB the second of 130..131, giving mode 1.
  Button(kIdKindC)->SetCheck(BST_CHECKED);
  Button(kIdOption)->SetCheck(BST_UNCHECKED);
  Button(kIdModeB)->SetCheck(BST_CHECKED);
  static_cast<CSliderCtrl*>(dialog.GetDlgItem(kIdStrength))->SetPos(37);

  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.name, " 新的 名字 ");  // strings are taken as they are, blanks included
  EXPECT_DOUBLE_EQ(dialog.angle, -42.25);
  EXPECT_EQ(dialog.count, 15);
  EXPECT_EQ(dialog.x, 999999);
  EXPECT_EQ(dialog.kind, 2);
  EXPECT_EQ(dialog.option, 0);
  EXPECT_EQ(dialog.mode, 1);
  EXPECT_EQ(dialog.strength, 37);
  EXPECT_TRUE(hook.Prompts().empty());
}

TEST_F(FrameworkDataExchange, AMalformedNumberStopsTheExchangeAtThatControl) {
  struct Case {
    int bad_id;
    const char* bad_text;
    const char* message;
    bool angle_taken;  // whether the fields before the bad one took their values
  };
  static constexpr Case kCases[] = {
      {kIdCount, "12a", "请输入一个整数。", true},
      {kIdCount, "", "请输入一个整数。", true},
      {kIdAngle, "1.2.3", "请输入一个数字。", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bad_text);
    // One dialog serves all rows, so prompts, members and controls return to known values before
    // each; a prompt left from the previous row would break the count of 1 below.
    hook.Clear();
    dialog.name = "初值";
    dialog.angle = 0.0;
    dialog.count = 7;
    dialog.x = 0;
    dialog.kind = 1;
    dialog.strength = 60;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    dialog.SetDlgItemText(kIdName, "改了");
    dialog.SetDlgItemText(kIdAngle, "30");
    dialog.SetDlgItemText(kIdCount, "8");
    dialog.SetDlgItemText(kIdX, "5");
    // Overwrites one of the valid new values, so the members show how far the exchange got. With
    // "1.2.3" in the angle field, name is taken, angle stays 0.0 and the valid 8 in the count
    // field is not read.
    dialog.SetDlgItemText(c.bad_id, c.bad_text);
    Button(kIdKindC)->SetCheck(BST_CHECKED);
    static_cast<CSliderCtrl*>(dialog.GetDlgItem(kIdStrength))->SetPos(10);
    // Puts the focus away from the bad control, so the focus check below proves that the failed
    // exchange moved it.
    dialog.GetDlgItem(kIdName)->SetFocus();

    EXPECT_FALSE(dialog.UpdateData(TRUE));
    ASSERT_EQ(hook.Prompts().size(), 1u);
    const framework::Prompt& prompt = hook.Prompts()[0];
    EXPECT_EQ(prompt.kind, framework::PromptKind::kMessageBox);
    EXPECT_EQ(prompt.text, c.message);
    EXPECT_EQ(prompt.caption, framework::ApplicationName());
    EXPECT_EQ(prompt.style, MB_ICONEXCLAMATION);
    // The focus is on the bad control with its text selected.
    QWidget* bad = dialog.GetDlgItem(c.bad_id)->GetSafeHwnd();
    EXPECT_EQ(dialog.GetSafeHwnd()->focusWidget(), bad);
    // For the row with empty text this compares two empty strings, as there is nothing to select.
    EXPECT_EQ(Edit(c.bad_id)->GetSelectedText(), c.bad_text);
    // Before the bad control: taken. From it on: untouched.
    EXPECT_EQ(dialog.name, "改了");
    EXPECT_DOUBLE_EQ(dialog.angle, c.angle_taken ? 30.0 : 0.0);
    EXPECT_EQ(dialog.count, 7);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.kind, 1);
    EXPECT_EQ(dialog.strength, 60);
  }
}

TEST_F(FrameworkDataExchange, OkStepRefusesToCloseOnAMalformedNumber) {
  dialog.SetDlgItemText(kIdX, "x");
  dialog.OnOK();
  // -1 means that the dialog has not been ended. The refused OK step leaves it so, and the same
  // dialog can be corrected and confirmed again.
  EXPECT_EQ(dialog.GetEndDialogResult(), -1);
  EXPECT_EQ(hook.Prompts().size(), 1u);
  dialog.SetDlgItemText(kIdX, "3");
  dialog.OnOK();
  EXPECT_EQ(dialog.GetEndDialogResult(), IDOK);
  EXPECT_EQ(dialog.x, 3);
}

}  // namespace
