// CMenu: a window's system menu, in the manner of the framework's menu class. It holds the
// framework's entries (Restore, Move, Minimize when the window has a minimise box, Close) and
// whatever the window appends. It opens on a right-click on the dialog's background and on
// Alt+Space; a chosen entry reaches the window's OnSysCommand with the entry's id.
#pragma once

#include "platform/framework/win_types.h"

#include <string>
#include <vector>

class CMenu {
 public:
  // One entry.
  struct Item {
    UINT flags = MF_STRING;  // MF_STRING or MF_SEPARATOR, with MF_GRAYED / MF_DISABLED
    UINT_PTR id = 0;         // command id (0 for separators)
    std::string text;        // narrow text; "&X" marks the mnemonic, "\t" starts the shortcut text
  };

  CMenu() = default;

  // Appends a text entry (MF_STRING, with the id and text) or a separator (MF_SEPARATOR; id and
  // text ignored). A text entry without text fails (FALSE).
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
  // Number of entries, separators included.
  int GetMenuItemCount() const;
  // The id of the entry at `pos` (0 for a separator, -1 past the end, as UINT).
  UINT GetMenuItemID(int pos) const;
  // The text of the entry at `pos` ("" for separators and past the end).
  std::string GetMenuString(int pos) const;
  // Greys (MF_GRAYED) or enables (MF_STRING) the entry with command id nIDEnableItem. Returns
  // the previous state, or -1 when no entry has that id.
  int EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  const std::vector<Item>& Items() const { return items_; }

  // Framework use: replaces the entries.
  void Reset(std::vector<Item> items) { items_ = std::move(items); }

 private:
  std::vector<Item> items_;
};
