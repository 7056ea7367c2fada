// The main window as it opens, its control rules, its data exchange and its keys.
#include <QLineEdit>

#include <array>
#include <initializer_list>
#include <vector>

#include "ui/stamper_resources.h"
#include "ui_fixture.h"

namespace {

using StamperDlgTest = UiFixture;

// Pins the state a new window shows before anything is clicked. The other tests here start from
// it: OverlayKind 0, PlacementMode 0, AnchorCell 4 and Transparency 60 are the values their rows
// expect where no click changed them.
TEST_F(StamperDlgTest, OpensWithTheDefaultsInTextModeAndAnchorPlacement) {
  CStamperDlg& dlg = OpenWindow();
  EXPECT_EQ(dlg.GetWindowText(), "Pictora");
  for (int id : {IDC_SOURCE_EDIT, IDC_TARGET_EDIT, IDC_OVERLAY_TEXT, IDC_OVERLAY_IMAGE}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dlg.GetDlgItemText(id), "");
  }
  // The two exact-position edits hold "0" although they are hidden at this point. Their text
  // counts even then, since the data exchange reads hidden edits too.
  for (int id : {IDC_ANGLE, IDC_EXACT_X, IDC_EXACT_Y}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dlg.GetDlgItemText(id), "0");
  }
  EXPECT_FALSE(Visible(IDC_EXACT_X));
  EXPECT_FALSE(Visible(IDC_EXACT_Y));
  EXPECT_EQ(static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY))->GetPos(), 60);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_TRANSPARENCY_LABEL), "60");
  EXPECT_EQ(static_cast<CProgressCtrl*>(Item(IDC_PROGRESS))->GetPos(), 0);
  for (int id : {IDC_FOUND_COUNT, IDC_STAMPED_COUNT, IDC_FAILED_COUNT}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dlg.GetDlgItemText(id), "0");
  }
  EXPECT_TRUE(Enabled(IDC_OVERLAY_TEXT));
  EXPECT_TRUE(Enabled(IDC_CHOOSE_FONT));
  EXPECT_FALSE(Enabled(IDC_OVERLAY_IMAGE));
  EXPECT_FALSE(Enabled(IDC_CHOOSE_IMAGE));
  EXPECT_TRUE(Checked(IDC_TEXT_MODE));
  EXPECT_TRUE(Checked(IDC_ANCHOR_CENTRE));
  EXPECT_TRUE(Checked(IDC_COARSE));
  EXPECT_TRUE(Checked(IDC_OPEN_WHEN_DONE));
  EXPECT_FALSE(Checked(IDC_RESCAN));
  // The angle can be set at once because the centre cell is the one checked. Choosing a corner
  // cell greys these controls, as the placement cases show.
  for (int id = IDC_ANGLE_FIRST; id <= IDC_ANGLE_LAST; ++id) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Enabled(id));
  }
  // focusWidget() names the child that holds the focus within its window, so the check does not
  // depend on the window being the active one.
  EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Item(IDC_SOURCE_EDIT)->GetSafeHwnd());
}

TEST_F(StamperDlgTest, CarriesTheMarkerTheAboutEntryAndTheIcon) {
  CStamperDlg& dlg = OpenWindow();
  EXPECT_EQ(dlg.GetProp(kInstanceMarker), 1);

  CMenu* menu = dlg.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = menu->GetMenuItemCount();
  // The added entries are counted from the end of the menu, so whatever stands before them does
  // not matter. With fewer than three items the indexes below would run out of range.
  ASSERT_GE(count, 3);
  EXPECT_EQ(menu->Items()[count - 3].flags & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu->GetMenuItemID(count - 2), IDM_HELPDOC);
  EXPECT_EQ(menu->GetMenuString(count - 2), "帮助文档(&D)");
  EXPECT_EQ(menu->GetMenuItemID(count - 1), IDM_ABOUTBOX);
  EXPECT_EQ(menu->GetMenuString(count - 1), "关于 Pictora(&A)...");

  // The help entry opens the help text itself, each time, and no box.
  int boxes = 0;
  // Counts a dialog the help command might open by mistake and closes it again.
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    ++boxes;
    open.EndDialog(IDOK);
  });
  dlg.OnSysCommand(IDM_HELPDOC, 0);
  // Windows keeps the low four bits of a system command for its own use, so a handler has to mask
  // them off before comparing. With 0x2 added the command must still open the help, which makes
  // two openings in all.
  dlg.OnSysCommand(IDM_HELPDOC | 0x2, 0);
  EXPECT_EQ(boxes, 0);
  ASSERT_EQ(help_opened_.size(), 2u);
  EXPECT_EQ(help_opened_[0], CAboutDlg::HelpFilePath());

  const HICON icon = dlg.GetIcon(TRUE);
  ASSERT_FALSE(icon.isNull());
  // QIcon may return a pixmap smaller than the one asked for but does not enlarge its picture, so
  // getting 64x64 shows that the icon really has that size.
  EXPECT_EQ(icon.pixmap(64, 64).toImage().size(), QSize(64, 64));
  // Icon 128 as embedded: one 64x64 picture of 256 colours.
  const QImage embedded(QStringLiteral(":/pictora/pictora.png"));
  EXPECT_EQ(embedded.size(), QSize(64, 64));
  EXPECT_EQ(embedded.format(), QImage::Format_Indexed8);
  EXPECT_EQ(embedded.colorCount(), 256);
  // Equal cache keys mean that both icons refer to the same contents, which is stronger than two
  // icons of the same size.
  EXPECT_EQ(dlg.OnQueryDragIcon().cacheKey(), icon.cacheKey());

  dlg.DestroyWindow();
  // The marker goes with the window.
  EXPECT_EQ(dlg.GetProp(kInstanceMarker), 0);
}

// SetPos puts the trackbar at its start without running the handler; the key press then moves it
// as a user would. The label and Settings.Transparency must both follow from that one key.
TEST_F(StamperDlgTest, TransparencyLabelFollowsTheTrackbarMovedByTheUser) {
  CStamperDlg& dlg = OpenWindow();
  auto* slider = static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY));
  struct Case {
    int start;
    int key;
    int position;
    const char* label;
  };
  // The two ends are shown as words and the values between them as numbers. Each end is reached
  // twice, by a jump (60 to 0 with Home) and by a single step (1 to 0 with Left), so the wording
  // must depend on the position and not on the key.
  static constexpr Case kCases[] = {
      {60, Qt::Key_Home, 0, "不透明"},
      {60, Qt::Key_End, 100, "全透明"},
      {36, Qt::Key_Right, 37, "37"},
      {1, Qt::Key_Left, 0, "不透明"},
      {99, Qt::Key_Right, 100, "全透明"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    slider->SetPos(c.start);
    PressKey(slider, c.key);
    EXPECT_EQ(slider->GetPos(), c.position);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_TRANSPARENCY_LABEL), c.label);
    EXPECT_EQ(dlg.Settings.Transparency, c.position);
  }
}

// What the placement and angle controls show after a sequence of clicks.
enum class Group { kShownEnabled, kShownDisabled, kHidden };

// One row: the buttons clicked in order on a newly opened window, then what the two control
// groups, the angle controls and the settings must show.
struct PlacementCase {
  const char* name;
  std::vector<int> clicks;
  Group grid;   // 1023 to 1036
  Group exact;  // 1040 to 1045
  bool angle_enabled;
  // 0 is placement by anchor cell, 1 the exact position, 2 tiling.
  int mode;
  // The cell's number is its control id less 1023: 1025 gives 2, 1029 gives 6, 1031 gives 8. It
  // survives a change to exact or tile, so going back to anchor placement finds the old cell.
  int anchor;
};

// Tile greys whichever group is showing and leaves the other hidden, so its result depends on the
// clicks before it. The angle is greyed in just one situation: anchor placement with a cell other
// than the centre.
TEST_F(StamperDlgTest, PlacementAndAngleControlsFollowTheLastHandler) {
  // As an example, {1025, IDC_EXACT, IDC_COARSE}: the first click picks cell 2 and greys the
  // angle, exact placement enables the angle again but keeps the cell, and the return to anchor
  // placement greys the angle once more because cell 2 still applies.
  const PlacementCase kCases[] = {
      {"opened", {}, Group::kShownEnabled, Group::kHidden, true, 0, 4},
      {"exact", {IDC_EXACT}, Group::kHidden, Group::kShownEnabled, true, 1, 4},
      {"tile from anchor", {IDC_TILE}, Group::kShownDisabled, Group::kHidden, true, 2, 4},
      {"tile from exact", {IDC_EXACT, IDC_TILE}, Group::kHidden, Group::kShownDisabled, true, 2, 4},
      {"tile twice", {IDC_TILE, IDC_TILE}, Group::kShownDisabled, Group::kHidden, true, 2, 4},
      {"tile after exact after anchor", {IDC_COARSE, IDC_EXACT, IDC_TILE}, Group::kHidden, Group::kShownDisabled,
       true, 2, 4},
      {"corner cell", {1023}, Group::kShownEnabled, Group::kHidden, false, 0, 0},
      {"corner then centre", {1031, IDC_ANCHOR_CENTRE}, Group::kShownEnabled, Group::kHidden, true, 0, 4},
      {"corner then exact", {1029, IDC_EXACT}, Group::kHidden, Group::kShownEnabled, true, 1, 6},
      {"corner, exact, anchor", {1025, IDC_EXACT, IDC_COARSE}, Group::kShownEnabled, Group::kHidden, false, 0, 2},
      {"corner then tile", {1031, IDC_TILE}, Group::kShownDisabled, Group::kHidden, true, 2, 8},
      {"tile then anchor", {IDC_TILE, IDC_COARSE}, Group::kShownEnabled, Group::kHidden, true, 0, 4},
      {"tile, exact: the grid stays greyed while hidden", {IDC_TILE, IDC_EXACT}, Group::kHidden,
       Group::kShownEnabled, true, 1, 4},
  };
  for (const PlacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row needs a window of its own, destroyed at the end of the row; otherwise the clicks of
    // one row would be the starting state of the next.
    OpenWindow();
    for (int id : c.clicks) Button(id)->Click();
    const auto expect_group = [&](int first, int last, Group group) {
      for (int id = first; id <= last; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Visible(id), group != Group::kHidden);
        // The enabling of a hidden group is left out here, since a row cannot express it;
        // HiddenGroupsKeepTheirEnabledState covers it.
        if (group != Group::kHidden) {
          EXPECT_EQ(Enabled(id), group == Group::kShownEnabled);
        }
      }
    };
    expect_group(IDC_GRID_FIRST, IDC_GRID_LAST, c.grid);
    expect_group(IDC_EXACT_FIRST, IDC_EXACT_LAST, c.exact);
    for (int id = IDC_ANGLE_FIRST; id <= IDC_ANGLE_LAST; ++id) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(Visible(id));
      EXPECT_EQ(Enabled(id), c.angle_enabled);
    }
    // The dialog's own answer has to agree with what the controls show.
    EXPECT_EQ(dlg_->IsAngleEditEnabled(), c.angle_enabled);
    EXPECT_EQ(dlg_->Settings.PlacementMode, c.mode);
    EXPECT_EQ(dlg_->Settings.AnchorCell, c.anchor);
    dlg_->DestroyWindow();
  }
}

TEST_F(StamperDlgTest, HiddenGroupsKeepTheirEnabledState) {
  OpenWindow();
  // Tile greys the grid; exact hides it greyed; anchor shows and enables it again.
  Button(IDC_TILE)->Click();
  Button(IDC_EXACT)->Click();
  for (int id = IDC_GRID_FIRST; id <= IDC_GRID_LAST; ++id) EXPECT_FALSE(Enabled(id)) << id;
  // Showing a group is not enough: the handler must also enable it, or the grid would come back
  // greyed from the earlier tile click.
  Button(IDC_COARSE)->Click();
  for (int id = IDC_GRID_FIRST; id <= IDC_GRID_LAST; ++id) EXPECT_TRUE(Enabled(id)) << id;
  // The exact-position controls, hidden again, are still enabled from their last showing.
  for (int id = IDC_EXACT_FIRST; id <= IDC_EXACT_LAST; ++id) {
    EXPECT_FALSE(Visible(id)) << id;
    EXPECT_TRUE(Enabled(id)) << id;
  }
}

// The text edit and the font button are enabled together, the two picture controls the opposite
// way. The last row clicks the radio button that is already checked, which must change nothing.
TEST_F(StamperDlgTest, OverlayKindRadiosSwitchOnlyTheEnabling) {
  struct Case {
    const char* name;
    std::vector<int> clicks;
    bool text_enabled;
  };
  const Case kCases[] = {
      {"picture", {IDC_IMAGE_MODE}, false},
      {"picture then text", {IDC_IMAGE_MODE, IDC_TEXT_MODE}, true},
      {"text", {IDC_TEXT_MODE}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    for (int id : c.clicks) Button(id)->Click();
    EXPECT_EQ(Enabled(IDC_OVERLAY_TEXT), c.text_enabled);
    EXPECT_EQ(Enabled(IDC_CHOOSE_FONT), c.text_enabled);
    EXPECT_EQ(Enabled(IDC_OVERLAY_IMAGE), !c.text_enabled);
    EXPECT_EQ(Enabled(IDC_CHOOSE_IMAGE), !c.text_enabled);
    // The kind itself travels only with the next exchange.
    EXPECT_EQ(dlg_->Settings.OverlayKind, 0);
    dlg_->DestroyWindow();
  }
}

// The exchange stores each field as it reaches its control, stops at the first bad value and rolls
// nothing back. New values are therefore put into controls on both sides of the X edit, and the
// fields afterwards show exactly where it stopped.
TEST_F(StamperDlgTest, MalformedNumberInTheHiddenXEditStopsTheRunPartWayThroughTheExchange) {
  CStamperDlg& dlg = OpenWindow();
  const std::string source = root_ + "/in";
  const std::string target = root_ + "/out";
  std::filesystem::create_directory(source);
  ASSERT_TRUE(WritePicture(source + "/a.png", 40, 30));

  // The bad text is entered while the X edit is showing, then anchor placement hides it. The run
  // is refused all the same, although that placement has no need of X.
  Button(IDC_EXACT)->Click();
  dlg.SetDlgItemText(IDC_EXACT_X, "12ab");
  Button(IDC_COARSE)->Click();
  ASSERT_FALSE(Visible(IDC_EXACT_X));

  // Controls changed without their handlers, so the fields still hold the old values.
  dlg.SetDlgItemText(IDC_SOURCE_EDIT, source);
  dlg.SetDlgItemText(IDC_TARGET_EDIT, target);
  static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY))->SetPos(25);
  dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "水印");
  dlg.SetDlgItemText(IDC_OVERLAY_IMAGE, "/nowhere/logo.png");
  // SetCheck, unlike Click, does not run the button's handler. A click on the exact or cell
  // buttons below would set PlacementMode or AnchorCell at once, and the checks for their old
  // values would say nothing about the exchange.
  Button(IDC_IMAGE_MODE)->SetCheck(BST_CHECKED);
  dlg.SetDlgItemText(IDC_ANGLE, "30");
  dlg.SetDlgItemText(IDC_EXACT_Y, "7");
  Button(1029)->SetCheck(BST_CHECKED);
  Button(IDC_EXACT)->SetCheck(BST_CHECKED);
  Button(IDC_OPEN_WHEN_DONE)->SetCheck(BST_UNCHECKED);
  Button(IDC_RESCAN)->SetCheck(BST_CHECKED);

  Button(IDC_RUN)->Click();

  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "请输入一个整数。");
  // Before 1040 in the exchange: the controls' values.
  EXPECT_EQ(dlg.Settings.SourceFolder, source);
  EXPECT_EQ(dlg.Settings.TargetFolder, target);
  EXPECT_EQ(dlg.Settings.Transparency, 25);
  EXPECT_EQ(dlg.Settings.OverlayText, "水印");
  EXPECT_EQ(dlg.Settings.OverlayImagePath, "/nowhere/logo.png");
  EXPECT_EQ(dlg.Settings.OverlayKind, 1);
  EXPECT_EQ(dlg.Settings.Angle, 30.0);
  // 1040 and after: as before.
  EXPECT_EQ(dlg.Settings.ExactX, 0);
  // The Y edit holds a valid 7, yet the field stays 0 because the exchange never got past X.
  EXPECT_EQ(dlg.Settings.ExactY, 0);
  EXPECT_EQ(dlg.Settings.AnchorCell, 4);
  EXPECT_EQ(dlg.Settings.PlacementMode, 0);
  // Still 1 although its box was unchecked above: this control too comes after the X edit.
  EXPECT_EQ(dlg.Settings.OpenTargetWhenDone, 1);
  EXPECT_EQ(dlg.Settings.RescanEveryRun, 0);
  // The run did not start: no question about the missing target, nothing scanned.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(dlg.State.FileListHead, nullptr);
  EXPECT_TRUE(Enabled(IDC_RUN));
}

// Each start lies two units from its limit and five presses follow, so the value must stay at the
// limit, neither passing it nor wrapping round to the other end.
TEST_F(StamperDlgTest, ArrowsStopAtTheRangesOfTheUpDownControls) {
  CStamperDlg& dlg = OpenWindow();
  Button(IDC_EXACT)->Click();
  struct Case {
    int edit;
    const char* start;
    int key;
    const char* end;
  };
  static constexpr Case kCases[] = {
      {IDC_ANGLE, "178", Qt::Key_Up, "180"},
      {IDC_ANGLE, "-178", Qt::Key_Down, "-180"},
      {IDC_EXACT_X, "999997", Qt::Key_Up, "999999"},
      {IDC_EXACT_X, "2", Qt::Key_Down, "0"},
      {IDC_EXACT_Y, "999997", Qt::Key_Up, "999999"},
      {IDC_EXACT_Y, "2", Qt::Key_Down, "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.start) + " on " + std::to_string(c.edit));
    dlg.SetDlgItemText(c.edit, c.start);
    for (int i = 0; i < 5; ++i) PressKey(Item(c.edit), c.key);
    EXPECT_EQ(dlg.GetDlgItemText(c.edit), c.end);
  }
  // Typed values are not held to the arrows' range.
  dlg.SetDlgItemText(IDC_EXACT_X, "1234567");
  // The range belongs to the arrows and not to the exchange, which takes 1234567 although the
  // arrows end at 999999.
  ASSERT_TRUE(dlg.TakeInputs());
  EXPECT_EQ(dlg.Settings.ExactX, 1234567);
}

// A tick adds 1 in the first second of holding, 5 from one second on, 10 from two and 20 from
// three.
TEST_F(StamperDlgTest, HeldArrowSpeedsUpAfterOneTwoAndThreeSeconds) {
  using std::chrono::milliseconds;
  // The test clock is in place before the press, so the hold starts at 10000 ms and the steps
  // below are offsets from it; no real time has to pass.
  framework::ScopedTestClock clock(milliseconds(10000));
  CStamperDlg& dlg = OpenWindow();
  Button(IDC_EXACT)->Click();
  auto* spin = static_cast<CSpinButtonCtrl*>(Item(IDC_SPIN_X));
  QWidget* arrows = spin->GetSafeHwnd();
  ASSERT_NE(arrows, nullptr);
  // Press the upper (up) arrow and keep it down.
  const QPointF up(arrows->width() / 2.0, 1.0);
  QMouseEvent press(QEvent::MouseButtonPress, up, arrows->mapToGlobal(up), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(arrows, &press);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_EXACT_X), "1");
  struct Step {
    int at_ms;
    const char* value;
  };
  // Starting at 1 from the press itself: 1+1=2, 2+5=7, 7+5=12, 12+10=22, 22+20=42, 42+20=62.
  static constexpr Step kSteps[] = {{500, "2"}, {1000, "7"}, {1500, "12"}, {2000, "22"}, {3000, "42"}, {4000, "62"}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.at_ms);
    clock.Set(milliseconds(10000 + step.at_ms));
    // One call makes one repeat, however far the clock has moved: the full second from 2000 to
    // 3000 adds 20 once.
    ASSERT_TRUE(framework::TickHeldArrow(*spin));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXACT_X), step.value);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, up, arrows->mapToGlobal(up), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(arrows, &release);
}

// The minus sign and the point are dropped as they are typed, and the digits around them stay.
// Negative angles can still get into the edit by other ways, as "-178" does in the arrows test.
TEST_F(StamperDlgTest, AngleEditTakesNoMinusSignFromTheKeyboard) {
  CStamperDlg& dlg = OpenWindow();
  dlg.SetDlgItemText(IDC_ANGLE, "");
  auto* edit = qobject_cast<QLineEdit*>(Item(IDC_ANGLE)->GetSafeHwnd());
  ASSERT_NE(edit, nullptr);
  for (const char* typed : {"-", "4", ".", "5"}) {
    // Sent one character at a time with no key code; the line edit works from the event's text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
    QApplication::sendEvent(edit, &key);
  }
  EXPECT_EQ(dlg.GetDlgItemText(IDC_ANGLE), "45");
}

TEST_F(StamperDlgTest, EscapeAndTheCloseBoxCancelWithoutTakingValues) {
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Escape");
    CStamperDlg dlg;
    // DoModal does not return until the dialog ends, so what the user does is set up beforehand
    // and runs once the dialog is open.
    framework::ScopedDialogDriver driver([&](CDialog& open) {
      open.SetDlgItemText(IDC_SOURCE_EDIT, "/typed");
      if (close_box) {
        open.GetSafeHwnd()->close();
      } else {
        PressKey(&open, Qt::Key_Escape);
      }
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The edit held "/typed" when the window closed; cancelling skips the exchange, so the field
    // keeps its empty default.
    EXPECT_EQ(dlg.Settings.SourceFolder, "");
    EXPECT_TRUE(hook_.Prompts().empty());
  }
}

TEST_F(StamperDlgTest, EnterAndTheMnemonicsPressTheirButtons) {
  struct Case {
    const char* name;
    int focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* first_prompt;  // the run's first check, or none
    // -2 stands for a window the key did not close; the driver ends it with that value so that
    // DoModal returns.
    int result;
  };
  // The source folder is left empty, so a run stops at its first check, and that prompt proves the
  // run button was pressed. Enter depends on the focus: in an edit it runs, on the exit button it
  // exits.
  const Case kCases[] = {
      {"Enter in an edit runs", IDC_SOURCE_EDIT, Qt::Key_Return, Qt::NoModifier, "请选择一个源图片所在的文件夹！", -2},
      {"Alt+A runs", IDC_OVERLAY_TEXT, Qt::Key_A, Qt::AltModifier, "请选择一个源图片所在的文件夹！", -2},
      {"Enter on the exit button exits", IDOK, Qt::Key_Return, Qt::NoModifier, nullptr, IDOK},
      {"Alt+E exits", IDC_SOURCE_EDIT, Qt::Key_E, Qt::AltModifier, nullptr, IDOK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Prompts pile up in the hook across the rows, and an earlier row's prompt would spoil the
    // check for none.
    hook_.Clear();
    CStamperDlg dlg;
    framework::ScopedDialogDriver driver([&](CDialog& open) {
      // Mnemonics act in the active window only.
      open.GetSafeHwnd()->activateWindow();
      QCoreApplication::processEvents();
      ASSERT_EQ(QApplication::activeWindow(), open.GetSafeHwnd());
      open.GetDlgItem(c.focus)->SetFocus();
      PressKey(open.GetDlgItem(c.focus), c.key, c.modifiers);
      // A result of -1 means that nothing has ended the dialog yet. Without this test, the IDOK of
      // the exit rows would be overwritten by -2.
      if (open.IsOpen() && open.GetEndDialogResult() == -1) open.EndDialog(-2);
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    if (c.first_prompt) {
      ASSERT_FALSE(hook_.Prompts().empty());
      EXPECT_EQ(hook_.Prompts()[0].text, c.first_prompt);
    } else {
      EXPECT_TRUE(hook_.Prompts().empty());
    }
  }
}

// The exit button differs from Escape in that it runs the exchange first: "/typed" reaches the
// settings, and DoModal gives IDOK.
TEST_F(StamperDlgTest, ExitTakesTheValuesReleasesTheListAndEndsWithOk) {
  CStamperDlg dlg;
  // A single node set by hand stands for a scanned list, so its release can be seen without a run.
  dlg.State.FileListHead = std::make_unique<FileNode>();
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    open.SetDlgItemText(IDC_SOURCE_EDIT, "/typed");
    static_cast<CButton*>(open.GetDlgItem(IDOK))->Click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.Settings.SourceFolder, "/typed");
  EXPECT_EQ(dlg.State.FileListHead, nullptr);
}

// The file list is released whether or not the exchange succeeds, so after a refused exit the
// window is still open but its list is gone.
TEST_F(StamperDlgTest, ExitRefusedByAMalformedNumberLeavesTheWindowOpenWithoutAList) {
  CStamperDlg& dlg = OpenWindow();
  dlg.State.FileListHead = std::make_unique<FileNode>();
  dlg.State.FoundCount = 3;
  Button(IDC_EXACT)->Click();
  // X still holds a valid "0", so the exchange passes it and fails at Y, the edit that must have
  // the focus afterwards.
  dlg.SetDlgItemText(IDC_EXACT_Y, "y");
  Button(IDOK)->Click();
  EXPECT_TRUE(dlg.IsOpen());
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "请输入一个整数。");
  EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Item(IDC_EXACT_Y)->GetSafeHwnd());
  EXPECT_EQ(dlg.State.FileListHead, nullptr);
}

}  // namespace
