// CEdit: the view of a single-line edit of a dialog. An ES_NUMBER edit takes only digits from
// typed keys; pasted text is taken whole.
#pragma once

#include "platform/framework/wnd.h"

class CEdit : public CWnd {
 public:
  // Selects characters [start, end) (counted in characters); end -1 selects to the end.
  void SetSel(int start, int end);
  // The selection as characters [*start, *end).
  void GetSel(int* start, int* end) const;
  // The selected text ("" when nothing is selected).
  std::string GetSelectedText() const;
  void SetReadOnly(BOOL read_only = TRUE);
  // Replaces the selection with `text` as a paste would (ES_NUMBER does not filter it).
  void ReplaceSel(const std::string& text);
};
