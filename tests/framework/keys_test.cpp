/*
 * Sends Qt key, mouse and menu events to the widgets behind a TestDialog and checks which command
 * each one turns into. Commands end up in the dialog's commands or sys_commands record, or in the
 * default OK and cancel steps, which set the end result. The KeyFixture tests use a dialog opened
 * with Create, where ending shows in GetEndDialogResult and -1 means not ended. Where DoModal
 * opens a dialog, a ScopedDialogDriver callback acts on it while it runs.
 */
#include "platform/framework/test_hook.h"
#include "test_dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace framework_test;

// Opens the test dialog, taking the cancel id 2 for its own button (as an About box with a
// help button does) when asked.
class KeyFixture : public ::testing::Test {
 protected:
  // Can be called again within a test to start over: the previous window is destroyed before its
  // object is replaced, and the new dialog has empty records and an end result of -1.
  void Open(bool take_cancel_id) {
    if (dialog) dialog->DestroyWindow();
    dialog = std::make_unique<TestDialog>(take_cancel_id);
    ASSERT_TRUE(dialog->Create());
    Activate(*dialog);
  }
  void TearDown() override {
    if (dialog) dialog->DestroyWindow();
  }
  QWidget* Widget(int id) { return dialog->GetDlgItem(id)->GetSafeHwnd(); }

  framework::ScopedPromptHook hook;
  // Null until Open() runs, because the constructor argument differs between tests. Declared after
  // the hook, so the dialog goes first.
  std::unique_ptr<TestDialog> dialog;
};

using FrameworkDialogKeys = KeyFixture;

TEST_F(FrameworkDialogKeys, FirstTabStopHasTheFocusWithItsTextSelected) {
  Open(false);
  EXPECT_EQ(dialog->GetSafeHwnd()->focusWidget(), Widget(kIdName));
  EXPECT_EQ(static_cast<CEdit*>(dialog->GetDlgItem(kIdName))->GetSelectedText(), "初值");
}

TEST_F(FrameworkDialogKeys, EnterPressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  Open(false);
  Widget(kIdName)->setFocus();
  QTest::keyClick(Widget(kIdName), Qt::Key_Return);
  EXPECT_EQ(dialog->commands, std::vector<int>{kIdRun});
  EXPECT_EQ(dialog->GetEndDialogResult(), -1);
  // A slider is not a button, so the keypad's Enter sent to it also goes to the default button.
  QTest::keyClick(Widget(kIdStrength), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(dialog->commands, (std::vector<int>{kIdRun, kIdRun}));

  // Focus on the exit button (IDOK): Enter presses it, the OK step ends the dialog.
  Widget(IDOK)->setFocus();
  QTest::keyClick(Widget(IDOK), Qt::Key_Return);
  // Still 2, because TestDialog maps no recording handler for IDOK; the press goes to the OK step
  // and shows in the end result instead.
  EXPECT_EQ(dialog->commands.size(), 2u);
  EXPECT_EQ(dialog->GetEndDialogResult(), IDOK);
}

TEST_F(FrameworkDialogKeys, DisabledDefaultButtonTakesNoEnter) {
  Open(false);
  dialog->GetDlgItem(kIdRun)->EnableWindow(FALSE);
  QTest::keyClick(Widget(kIdName), Qt::Key_Return);
  EXPECT_TRUE(dialog->commands.empty());
  // Enter must not move on to another button such as exit, which would end the dialog with IDOK.
  EXPECT_EQ(dialog->GetEndDialogResult(), -1);
}

TEST_F(FrameworkDialogKeys, EscapeAndCloseBoxEndWithCancel) {
  Open(false);
  QTest::keyClick(Widget(kIdName), Qt::Key_Escape);
  EXPECT_EQ(dialog->GetEndDialogResult(), IDCANCEL);
  EXPECT_EQ(dialog->name, "初值");  // cancel takes no values

  // A fresh dialog is needed here: the first one already holds IDCANCEL, so the check after
  // close() would prove nothing on it.
  Open(false);
  dialog->GetSafeHwnd()->close();
  EXPECT_EQ(dialog->GetEndDialogResult(), IDCANCEL);
  // The close box travels as a system command. TestDialog::OnSysCommand records SC_CLOSE and hands
  // it to the base class, which turns it into the cancel command.
  EXPECT_EQ(dialog->sys_commands, std::vector<UINT>{SC_CLOSE});
}

TEST_F(FrameworkDialogKeys, ADialogMayTakeTheCancelIdForItself) {
  Open(true);
  QTest::keyClick(Widget(kIdName), Qt::Key_Escape);
  dialog->GetSafeHwnd()->close();
  // Escape and the close box both arrive as command 2. The mapped handler takes them, so the
  // default cancel step does not run and the end result stays -1.
  EXPECT_EQ(dialog->commands, (std::vector<int>{kIdHelp, kIdHelp}));
  EXPECT_EQ(dialog->GetEndDialogResult(), -1);
  // QWidget::close() hides a window that accepts its close event, so a visible window shows that
  // the event was refused.
  EXPECT_TRUE(dialog->GetSafeHwnd()->isVisible());
  // Enter still presses the default button, and the button itself still reaches id 2.
  QTest::mouseClick(Widget(kIdHelp), Qt::LeftButton);
  EXPECT_EQ(dialog->commands.size(), 3u);
}

TEST_F(FrameworkDialogKeys, AltWithAMnemonicPressesItsControl) {
  Open(false);
  // The key goes to the window and not to a control; the letter is matched with the one after "&"
  // in a caption, here the R of "运行(&R)".
  QTest::keyClick(dialog->GetSafeHwnd(), Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(dialog->commands, std::vector<int>{kIdRun});
  QTest::keyClick(dialog->GetSafeHwnd(), Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(static_cast<CButton*>(dialog->GetDlgItem(kIdKindC))->GetCheck(), BST_CHECKED);
  // A mnemonic on a radio button does what a click does: it checks the button and also sends its
  // command, which MapCommandRange records.
  EXPECT_EQ(dialog->commands, (std::vector<int>{kIdRun, kIdKindC}));
  QTest::keyClick(dialog->GetSafeHwnd(), Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(dialog->GetEndDialogResult(), IDOK);
}

TEST_F(FrameworkDialogKeys, SystemMenuCarriesWhatTheWindowAppends) {
  Open(false);
  CMenu* menu = dialog->GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  // Taken before anything is appended, this count is also the index of the first appended entry.
  // With 6 entries, for example, the separator would be at 6 and the text entry at 7.
  const int framework_entries = menu->GetMenuItemCount();
  for (const UINT id : {SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_CLOSE}) {
    SCOPED_TRACE(id);
    bool found = false;
    for (int i = 0; i < framework_entries; ++i) found = found || menu->GetMenuItemID(i) == id;
    EXPECT_TRUE(found);
  }
  EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
  EXPECT_TRUE(menu->AppendMenu(MF_STRING, 0x10, "关于 测试(&A)..."));
  EXPECT_EQ(menu->GetMenuItemCount(), framework_entries + 2);
  EXPECT_EQ(menu->GetMenuItemID(framework_entries + 1), 0x10u);

  // A right-click on the background opens it; the appended entry reaches OnSysCommand.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                          dialog->GetSafeHwnd()->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(dialog->GetSafeHwnd(), &click);
  auto* popup = dialog->GetSafeHwnd()->findChild<QMenu*>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  const QList<QAction*> actions = popup->actions();
  ASSERT_EQ(actions.size(), framework_entries + 2);
  EXPECT_EQ(actions.back()->text(), QStringLiteral(u"关于 测试(&A)..."));
  EXPECT_TRUE(actions[framework_entries]->isSeparator());
  actions.back()->trigger();
  EXPECT_EQ(dialog->sys_commands, std::vector<UINT>{0x10});
  const QPoint at = dialog->GetSafeHwnd()->mapToGlobal(QPoint(2, 2));
  // The parameter carries the screen point where the menu was opened, x in the low word and y in
  // the high word. A point of (102, 52) gives 52 * 65536 + 102 = 3407974.
  EXPECT_EQ(dialog->sys_command_positions[0],
            MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
  // TestDialog::OnSysCommand returns early for its own entry, since 0x10 & 0xFFF0 is 0x10, so the
  // base class does not see it and nothing ends the dialog.
  EXPECT_EQ(dialog->GetEndDialogResult(), -1);
  // Hidden first, or the visibility check after Alt+Space could pass on the popup left open here.
  popup->hide();

  // Alt+Space opens it too; Close takes the default way to the cancel command.
  QTest::keyClick(dialog->GetSafeHwnd(), Qt::Key_Space, Qt::AltModifier);
  popup = dialog->GetSafeHwnd()->findChild<QMenu*>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  QAction* close = nullptr;
  for (QAction* action : popup->actions()) {
    // Compared by its beginning, so a mnemonic or shortcut text after the word does not matter.
    if (action->text().startsWith(QStringLiteral(u"关闭"))) close = action;
  }
  ASSERT_NE(close, nullptr);
  close->trigger();
  EXPECT_EQ(dialog->sys_commands, (std::vector<UINT>{0x10, SC_CLOSE}));
  EXPECT_EQ(dialog->sys_command_positions[1], 0);  // chosen through the keyboard
  EXPECT_EQ(dialog->GetEndDialogResult(), IDCANCEL);

  // Reverting gives the framework's entries back.
  EXPECT_EQ(dialog->GetSystemMenu(TRUE), nullptr);
  EXPECT_EQ(dialog->GetSystemMenu(FALSE)->GetMenuItemCount(), framework_entries);
}

TEST(FrameworkModal, DoModalRunsUntilEndDialogAndReturnsItsResult) {
  framework::ScopedPromptHook hook;
  TestDialog dialog;
  bool initialised_and_shown = false;
  // DoModal blocks, so the test acts through this callback from inside its loop. The click on the
  // exit button runs the OK step, which takes "21" into count and lets DoModal return.
  framework::ScopedDialogDriver driver([&](CDialog& running) {
    initialised_and_shown = running.IsWindowVisible() && running.GetDlgItemText(kIdCount) == "7";
    running.SetDlgItemText(kIdCount, "21");
    QWidget* exit_button = running.GetDlgItem(IDOK)->GetSafeHwnd();
    QTest::mouseClick(exit_button, Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(initialised_and_shown);
  EXPECT_TRUE(dialog.destroyed_with_controls);  // OnDestroy runs while the window still exists
  EXPECT_EQ(dialog.count, 21);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(dialog.GetDlgItem(kIdCount), nullptr);
}

TEST(FrameworkModal, AWindowMayBeDestroyedFromItsOwnButtonHandler) {
  class SelfClosing : public TestDialog {
   public:
    // Runs although the base class constructor has already mapped kIdRun to its recording handler.
    // The window is destroyed while its button is still delivering the click, so the button must
    // outlive that call.
    SelfClosing() { MapCommand(kIdRun, [this] { DestroyWindow(); }); }
  };
  SelfClosing dialog;
  ASSERT_TRUE(dialog.Create());
  QTest::mouseClick(dialog.GetDlgItem(kIdRun)->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_TRUE(dialog.destroyed_with_controls);
  // Delivers pending deferred deletes by hand, as this test runs no event loop to do so; widgets
  // queued with deleteLater are freed within the test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FrameworkModal, ADriverThatLeavesTheDialogOpenEndsItWithAbort) {
  TestDialog dialog;
  // The callback returns without ending the dialog. Unless the driver ends it then, DoModal would
  // wait for input that does not come and the test program would hang.
  framework::ScopedDialogDriver driver([](CDialog&) {});
  EXPECT_EQ(dialog.DoModal(), IDABORT);
}

TEST(FrameworkModal, MissingTemplateFailsToOpen) {
  // No template has this id yet, so there is nothing to open and DoModal returns -1 at once,
  // without needing a driver.
  CDialog dialog(4242u);
  EXPECT_EQ(dialog.DoModal(), -1);
  // TestTemplate() returns a const reference to a shared object, so the id is changed on a copy.
  // Once that is registered, a dialog with the same id opens.
  DialogTemplate tmpl = TestTemplate();
  tmpl.id = 4242;
  framework::RegisterDialogTemplate(tmpl);
  CDialog registered(4242u);
  framework::ScopedDialogDriver driver([](CDialog& running) { running.EndDialog(77); });
  EXPECT_EQ(registered.DoModal(), 77);
}

}  // namespace
