// The choosers behind the main window's "选择..." and "字体..." buttons. Each is modal, changes
// nothing when cancelled and never checks the choice: the next run does.
#include <string>
#include <vector>

#include "image/import_filter.h"
#include "image/raster_image.h"
#include "platform/gdi/font.h"
#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"
#include "ui/stamper_resources.h"

void CStamperDlg::BrowseForFolder(std::string& folder, std::string title) {
  // The browser opens at the home folder, never at the folder already typed; a cancel leaves
  // `folder` alone, and a chosen item always comes back as a real absolute path.
  std::string chosen;
  if (framework::BrowseForFolder(this, title, &chosen)) folder = chosen;
}

void CStamperDlg::OnBrowseSource() {
  Settings.SourceFolder = GetDlgItemText(IDC_SOURCE_EDIT);
  BrowseForFolder(Settings.SourceFolder, kSourceTitle.Get());
  SetDlgItemText(IDC_SOURCE_EDIT, Settings.SourceFolder);
}

void CStamperDlg::OnBrowseTarget() {
  Settings.TargetFolder = GetDlgItemText(IDC_TARGET_EDIT);
  BrowseForFolder(Settings.TargetFolder, kTargetTitle.Get());
  SetDlgItemText(IDC_TARGET_EDIT, Settings.TargetFolder);
}

void CStamperDlg::OnChooseFont() {
  gdi::LOGFONT lf{};
  gdi::GetObject(Settings.TextFont, sizeof(gdi::LOGFONT), &lf);
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS);
  dlg.m_cf.rgbColors = Settings.TextColor;
  if (dlg.DoModal() != IDOK) return;
  // The chosen description goes in whole, underline and strike-out included.
  gdi::LOGFONT chosen{};
  dlg.GetCurrentFont(&chosen);
  gdi::DeleteObject(Settings.TextFont);
  Settings.TextFont = gdi::CreateFontIndirect(chosen);
  Settings.TextColor = dlg.GetColor();
}

void CStamperDlg::OnChooseOverlayImage() {
  // The image object keeps the codec platform started while the filter is built from its
  // decoder list; it goes last, after the dialog.
  CRasterImage image;
  std::string filter;
  std::vector<codec::Guid> formats;
  if (BuildImportFilter(filter, formats, "All Image Files", 0, '|') < 0) {
    CWnd::MessageBox(kFilterFailedText.Get(), nullptr, MB_OK);
    return;
  }
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, filter.c_str());
  if (dlg.DoModal() != IDOK) return;
  Settings.OverlayImagePath = dlg.GetPathName();
  SetDlgItemText(IDC_OVERLAY_IMAGE, Settings.OverlayImagePath);
}
