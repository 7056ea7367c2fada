#include "ui/window_settings.h"

#include "platform/framework/framework_texts.h"
#include "platform/framework/number_text.h"
#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"

namespace {

// The index of the checked button among [first, last], -1 when none is.
int CheckedIndex(CStamperDlg& dlg, int first, int last) {
  for (int id = first; id <= last; ++id) {
    auto* button = static_cast<CButton*>(dlg.GetDlgItem(id));
    if (button != nullptr && button->GetCheck() == BST_CHECKED) return id - first;
  }
  return -1;
}

}  // namespace

bool ReadWindowSettings(CStamperDlg& dlg, StampSettings* settings, std::string* problem) {
  *settings = dlg.Settings;
  // In the order of the window's data exchange, so the first malformed number is the one a run
  // would report.
  settings->SourceFolder = dlg.GetDlgItemText(IDC_SOURCE_EDIT);
  settings->TargetFolder = dlg.GetDlgItemText(IDC_TARGET_EDIT);
  if (auto* slider = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_TRANSPARENCY)))
    settings->Transparency = slider->GetPos();
  settings->OverlayText = dlg.GetDlgItemText(IDC_OVERLAY_TEXT);
  settings->OverlayImagePath = dlg.GetDlgItemText(IDC_OVERLAY_IMAGE);
  settings->OverlayKind = CheckedIndex(dlg, IDC_TEXT_MODE, IDC_IMAGE_MODE);
  if (!framework::ParseExchangeDouble(dlg.GetDlgItemText(IDC_ANGLE), &settings->Angle)) {
    *problem = framework::kNumberMessage.Get();
    return false;
  }
  if (!framework::ParseExchangeInt(dlg.GetDlgItemText(IDC_EXACT_X), &settings->ExactX) ||
      !framework::ParseExchangeInt(dlg.GetDlgItemText(IDC_EXACT_Y), &settings->ExactY)) {
    *problem = framework::kIntegerMessage.Get();
    return false;
  }
  settings->AnchorCell = CheckedIndex(dlg, IDC_ANCHOR_FIRST, IDC_ANCHOR_LAST);
  settings->PlacementMode = CheckedIndex(dlg, IDC_COARSE, IDC_TILE);
  settings->OpenTargetWhenDone = static_cast<CButton*>(dlg.GetDlgItem(IDC_OPEN_WHEN_DONE))->GetCheck() == BST_CHECKED;
  settings->RescanEveryRun = static_cast<CButton*>(dlg.GetDlgItem(IDC_RESCAN))->GetCheck() == BST_CHECKED;
  return true;
}

void ApplyWindowSettings(CStamperDlg& dlg, const StampSettings& settings) {
  dlg.Settings = settings;
  dlg.UpdateData(FALSE);
  if (auto* slider = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_TRANSPARENCY))) {
    slider->SetPos(settings.Transparency);
    dlg.OnHScroll(0, 0, slider);
  }
  // The rules that enable and show controls, as the radio buttons' own handlers apply them.
  if (settings.OverlayKind == 0) {
    dlg.OnTextMode();
  } else {
    dlg.OnImageMode();
  }
  switch (settings.PlacementMode) {
    case 1: dlg.OnExactPlacement(); break;
    case 2:
      // Tiling greys the group of the mode it leaves: the anchor grid, as from a fresh window.
      dlg.OnCoarsePlacement();
      dlg.OnTilePlacement();
      break;
    default: dlg.OnCoarsePlacement(); break;
  }
}
