// CFontDialog: the font chooser, in the manner of the framework's font dialog class: face,
// style (regular, bold, italic, bold italic), size in points, underline, strike-out, colour and a
// preview. It opens on the initial description and colour.
#pragma once

#include "platform/framework/win_types.h"
#include "platform/gdi/types.h"

#include <string>

class CWnd;

// The part of the chooser's record the program reads and writes.
struct CHOOSEFONT {
  DWORD Flags = 0;                 // CF_* as given to the constructor (plus CF_INITTOLOGFONTSTRUCT)
  gdi::COLORREF rgbColors = 0;     // colour (0x00BBGGRR): initial value in, chosen value out
  int iPointSize = 0;              // chosen size in tenths of a point (after DoModal)
  gdi::LOGFONT* lpLogFont = nullptr;  // the dialog's own description
};

class CFontDialog {
 public:
  // `lplfInitial`: the description to open on (null: a 10-point default). `dwFlags`:
  // CF_SCREENFONTS | CF_EFFECTS (effects give underline, strike-out and colour). The printer
  // context is not used. `pParentWnd`: owner (null: the active dialog).
  explicit CFontDialog(const gdi::LOGFONT* lplfInitial = nullptr,
                       DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS, void* pdcPrinter = nullptr,
                       CWnd* pParentWnd = nullptr);
  virtual ~CFontDialog() = default;
  CFontDialog(const CFontDialog&) = delete;
  CFontDialog& operator=(const CFontDialog&) = delete;

  // Runs the chooser. IDOK when the user confirmed (the description and colour are then the
  // chosen ones), IDCANCEL otherwise.
  virtual int DoModal();
  // The chosen description: the initial one with face, height (-points * 96 / 72, rounded),
  // weight (kept unless the boldness changed: then FW_NORMAL or FW_BOLD), italic, underline and
  // strike-out as chosen.
  void GetCurrentFont(gdi::LOGFONT* lplf) const;
  gdi::COLORREF GetColor() const { return m_cf.rgbColors; }
  std::string GetFaceName() const;
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  BOOL IsBold() const;
  BOOL IsItalic() const;
  BOOL IsUnderline() const;
  BOOL IsStrikeOut() const;

  CHOOSEFONT m_cf;

 private:
  gdi::LOGFONT logfont_;
  CWnd* parent_ = nullptr;
};

namespace framework {
// The size in points of a description (lfHeight < 0: -lfHeight * 72 / 96 rounded; > 0: the cell
// height taken as the character height; 0: 10).
int PointsFromLogFontHeight(int lfHeight);
// The height for a size in points: -(points * 96 / 72), rounded.
int LogFontHeightFromPoints(int points);
}  // namespace framework
