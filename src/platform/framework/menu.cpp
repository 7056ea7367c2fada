/*
 * Keeps a menu as a plain vector of entries; nothing here touches a widget. Positions count
 * separators, while enabling goes by command id. Each text is copied as its entry is appended, so
 * a menu already built keeps its words.
 */
#include "platform/framework/menu.h"

#include "platform/framework/framework_texts.h"
#include "platform/framework/internals.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
  Item item;
  item.flags = nFlags;
  // Tested before the text, because a separator comes without one; its id stays 0 and its text
  // empty.
  if (nFlags & MF_SEPARATOR) {
    items_.push_back(item);
    return TRUE;
  }
  if (!lpszNewItem) return FALSE;
  item.id = nIDNewItem;
  item.text = lpszNewItem;
  items_.push_back(std::move(item));
  return TRUE;
}

int CMenu::GetMenuItemCount() const { return static_cast<int>(items_.size()); }

UINT CMenu::GetMenuItemID(int pos) const {
  if (pos < 0 || pos >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return static_cast<UINT>(items_[static_cast<std::size_t>(pos)].id);
}

std::string CMenu::GetMenuString(int pos) const {
  if (pos < 0 || pos >= GetMenuItemCount()) return std::string();
  return items_[static_cast<std::size_t>(pos)].text;
}

int CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  for (Item& item : items_) {
    // Separators are skipped because their id 0 would otherwise match a request for id 0. The
    // first match ends the search, so a later duplicate keeps its state.
    if ((item.flags & MF_SEPARATOR) || item.id != nIDEnableItem) continue;
    const int previous = static_cast<int>(item.flags & (MF_GRAYED | MF_DISABLED));
    // Only the two state bits change: greying an enabled entry returns 0 and leaves its other
    // flags alone.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
  }
  return -1;
}

namespace framework {

std::unique_ptr<CMenu> MakeSystemMenu(bool minimize_box) {
  auto menu = std::make_unique<CMenu>();
  // The entries of a fixed-size dialog: it cannot be sized or maximised.
  menu->AppendMenu(MF_STRING, SC_RESTORE, kRestoreEntry.Get());
  menu->AppendMenu(MF_STRING, SC_MOVE, kMoveEntry.Get());
  if (minimize_box) menu->AppendMenu(MF_STRING, SC_MINIMIZE, kMinimizeEntry.Get());
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, SC_CLOSE, kCloseEntry.Get());
  return menu;
}

}  // namespace framework
