/*
 * Reads and drives the Qt button behind a control view. Each call casts the current widget afresh,
 * so with no widget, or one of another class, queries give unchecked or FALSE and changes do
 * nothing.
 */
#include "platform/framework/button.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

int CButton::GetCheck() const {
  auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd());
  return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck) {
  auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd());
  if (!button || !button->isCheckable()) return;
  const bool checked = nCheck == BST_CHECKED;
  QButtonGroup* group = button->group();
  // An exclusive group would refuse to clear its checked button; a program may clear it.
  if (!checked && group && group->exclusive()) {
    // Exclusivity is off for this one clear only, so later checks still clear the other buttons.
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
    return;
  }
  button->setChecked(checked);
}

void CButton::Click() {
  auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd());
  // isHidden stays false for a button whose dialog is merely not shown yet, so such a button can
  // be pressed.
  if (button && button->isEnabled() && !button->isHidden()) button->click();
}

BOOL CButton::IsDefault() const {
  auto* button = qobject_cast<QPushButton*>(GetSafeHwnd());
  return button && button->isDefault() ? TRUE : FALSE;
}
