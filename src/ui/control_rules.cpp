// The rules that hold the main window's controls in step with the user's choices: the
// transparency label, text or picture controls, and the placement and angle controls. Besides
// their look these states carry meaning: the renderers turn a single overlay only while the
// angle edit 1046 is enabled.
#include <cstdio>

#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"
#include "ui/stamper_resources.h"

void CStamperDlg::EnableRange(int first, int last, BOOL enable) {
  for (int id = first; id <= last; ++id)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void CStamperDlg::ShowRange(int first, int last, int show) {
  for (int id = first; id <= last; ++id)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show);
}

void CStamperDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
  // Only the trackbar scrolls horizontally in this window (the up-down controls are vertical).
  const int position = static_cast<int>(GetDlgItem(IDC_TRANSPARENCY)->SendMessage(TBM_GETPOS));
  Settings.Transparency = position;
  if (position == 0) {
    SetDlgItemText(IDC_TRANSPARENCY_LABEL, kOpaqueLabel.Get());
  } else if (position == 100) {
    SetDlgItemText(IDC_TRANSPARENCY_LABEL, kInvisibleLabel.Get());
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%d", position);
    SetDlgItemText(IDC_TRANSPARENCY_LABEL, text);
  }
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CStamperDlg::OnTextMode() {
  GetDlgItem(IDC_OVERLAY_IMAGE)->EnableWindow(FALSE);
  GetDlgItem(IDC_CHOOSE_IMAGE)->EnableWindow(FALSE);
  GetDlgItem(IDC_OVERLAY_TEXT)->EnableWindow(TRUE);
  GetDlgItem(IDC_CHOOSE_FONT)->EnableWindow(TRUE);
}

void CStamperDlg::OnImageMode() {
  GetDlgItem(IDC_OVERLAY_TEXT)->EnableWindow(FALSE);
  GetDlgItem(IDC_CHOOSE_FONT)->EnableWindow(FALSE);
  GetDlgItem(IDC_OVERLAY_IMAGE)->EnableWindow(TRUE);
  GetDlgItem(IDC_CHOOSE_IMAGE)->EnableWindow(TRUE);
}

void CStamperDlg::OnAnchorCell(UINT nID) {
  Settings.AnchorCell = static_cast<int>(nID) - IDC_ANCHOR_FIRST;
  // Only the centre cell turns the overlay.
  EnableRange(IDC_ANGLE_FIRST, IDC_ANGLE_LAST, nID == static_cast<UINT>(IDC_ANCHOR_CENTRE));
}

void CStamperDlg::OnCoarsePlacement() {
  Settings.PlacementMode = 0;
  EnableRange(IDC_ANGLE_FIRST, IDC_ANGLE_LAST, Settings.AnchorCell == 4);
  ShowRange(IDC_EXACT_FIRST, IDC_EXACT_LAST, SW_HIDE);
  // Each control of the grid is shown, then enabled, before the next one.
  for (int id = IDC_GRID_FIRST; id <= IDC_GRID_LAST; ++id) {
    if (CWnd* control = GetDlgItem(id)) {
      control->ShowWindow(SW_SHOW);
      control->EnableWindow(TRUE);
    }
  }
}

void CStamperDlg::OnExactPlacement() {
  Settings.PlacementMode = 1;
  EnableRange(IDC_ANGLE_FIRST, IDC_ANGLE_LAST, TRUE);
  ShowRange(IDC_GRID_FIRST, IDC_GRID_LAST, SW_HIDE);
  for (int id = IDC_EXACT_FIRST; id <= IDC_EXACT_LAST; ++id) {
    if (CWnd* control = GetDlgItem(id)) {
      control->ShowWindow(SW_SHOW);
      control->EnableWindow(TRUE);
    }
  }
}

void CStamperDlg::OnTilePlacement() {
  EnableRange(IDC_ANGLE_FIRST, IDC_ANGLE_LAST, TRUE);
  // The group of the mode left stays visible, greyed.
  if (Settings.PlacementMode == 0) {
    EnableRange(IDC_GRID_FIRST, IDC_GRID_LAST, FALSE);
  } else if (Settings.PlacementMode == 1) {
    EnableRange(IDC_EXACT_FIRST, IDC_EXACT_LAST, FALSE);
  }
  Settings.PlacementMode = 2;
}
