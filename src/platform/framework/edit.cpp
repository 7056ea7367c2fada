/*
 * Carries an edit control's selection, read-only and replace calls over to the QLineEdit behind
 * the view. Each method looks the widget up anew through GetSafeHwnd; if there is no QLineEdit,
 * the setters do nothing and the getters give 0, 0 or an empty string.
 */
#include "platform/framework/edit.h"

#include "platform/framework/text.h"

#include <QLineEdit>

void CEdit::SetSel(int start, int end) {
  auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd());
  if (!edit) return;
  const int length = static_cast<int>(edit->text().size());
  if (start < 0) {
    edit->deselect();
    return;
  }
  // A negative end becomes the length before the swap below, which would otherwise take it for a
  // reversed range. SetSel(5, 2) selects the 3 characters from 2 to 5.
  if (end < 0 || end > length) end = length;
  start = std::min(start, length);
  if (end < start) std::swap(start, end);
  edit->setSelection(start, end - start);
}

void CEdit::GetSel(int* start, int* end) const {
  *start = *end = 0;
  auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd());
  if (!edit) return;
  if (edit->hasSelectedText()) {
    *start = edit->selectionStart();
    *end = *start + static_cast<int>(edit->selectedText().size());
  } else {
    *start = *end = edit->cursorPosition();
  }
}

std::string CEdit::GetSelectedText() const {
  auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd());
  return edit ? framework::ToNarrow(edit->selectedText()) : std::string();
}

void CEdit::SetReadOnly(BOOL read_only) {
  if (auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd())) edit->setReadOnly(read_only != FALSE);
}

void CEdit::ReplaceSel(const std::string& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(GetSafeHwnd())) edit->insert(framework::ToQString(text));
}
