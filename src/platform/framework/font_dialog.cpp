/*
 * Converts between font heights and point sizes at 96 pixels per inch, and runs the font choice
 * for callers. The dialog object holds the description and colour: DoModal hands them to the
 * prompt hook or to a FontChooser and writes the outcome back only after a confirmation. The
 * getters read that same state, so before DoModal they give the initial values.
 */
#include "platform/framework/font_dialog.h"

#include "platform/framework/dialog_units.h"
#include "platform/framework/font_chooser.h"
#include "platform/framework/internals.h"
#include "platform/framework/test_hook.h"
#include "platform/framework/text.h"

#include <cstring>

namespace framework {

int PointsFromLogFontHeight(int lfHeight) {
  if (lfHeight == 0) return 10;
  const int pixels = lfHeight < 0 ? -lfHeight : lfHeight;
  // 13 pixels give 9.75, rounded to 10 points; the other way, 10 points give 13.33, rounded to a
  // height of -13.
  return MulDiv(pixels, 72, 96);
}

int LogFontHeightFromPoints(int points) { return -MulDiv(points, 96, 72); }

}  // namespace framework

CFontDialog::CFontDialog(const gdi::LOGFONT* lplfInitial, DWORD dwFlags, void*, CWnd* pParentWnd)
    : parent_(pParentWnd) {
  if (lplfInitial) {
    logfont_ = *lplfInitial;
    dwFlags |= CF_INITTOLOGFONTSTRUCT;
  } else {
    logfont_.lfHeight = framework::LogFontHeightFromPoints(10);
    std::strncpy(logfont_.lfFaceName, "DejaVu Sans", gdi::LF_FACESIZE - 1);
  }
  m_cf.Flags = dwFlags;
  // Points into this object, so a member-wise copy would refer to the description of its source.
  m_cf.lpLogFont = &logfont_;
  m_cf.iPointSize = framework::PointsFromLogFontHeight(logfont_.lfHeight) * 10;
}

int CFontDialog::DoModal() {
  if (framework::ScopedPromptHook* hook = framework::ScopedPromptHook::Current()) {
    framework::Prompt prompt;
    prompt.kind = framework::PromptKind::kFontDialog;
    prompt.style = m_cf.Flags;
    prompt.font = logfont_;
    prompt.color = m_cf.rgbColors;
    const framework::PromptAnswer answer = hook->Answer(prompt);
    // Any result but IDOK is a cancel, and description, colour and size stay as they were.
    if (answer.result != IDOK) return IDCANCEL;
    logfont_ = answer.font;
    m_cf.rgbColors = answer.color;
    m_cf.iPointSize = framework::PointsFromLogFontHeight(logfont_.lfHeight) * 10;
    return IDOK;
  }
  QWidget* parent = parent_ && parent_->GetSafeHwnd() ? parent_->GetSafeHwnd()
                                                      : framework::ActiveOwnerWidget();
  framework::FontChooser chooser(logfont_, m_cf.rgbColors, (m_cf.Flags & CF_EFFECTS) != 0, parent);
  if (chooser.exec() != QDialog::Accepted) return IDCANCEL;
  logfont_ = chooser.Result();
  m_cf.rgbColors = chooser.Color();
  // Kept in step with the new height, because GetSize reads this field: -13 gives 100 tenths.
  m_cf.iPointSize = framework::PointsFromLogFontHeight(logfont_.lfHeight) * 10;
  return IDOK;
}

void CFontDialog::GetCurrentFont(gdi::LOGFONT* lplf) const { *lplf = logfont_; }

std::string CFontDialog::GetFaceName() const {
  return std::string(logfont_.lfFaceName, strnlen(logfont_.lfFaceName, gdi::LF_FACESIZE));
}

BOOL CFontDialog::IsBold() const { return logfont_.lfWeight >= gdi::FW_BOLD ? TRUE : FALSE; }
BOOL CFontDialog::IsItalic() const { return logfont_.lfItalic ? TRUE : FALSE; }
BOOL CFontDialog::IsUnderline() const { return logfont_.lfUnderline ? TRUE : FALSE; }
BOOL CFontDialog::IsStrikeOut() const { return logfont_.lfStrikeOut ? TRUE : FALSE; }
