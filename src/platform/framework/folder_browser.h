// The folder browser: a modal chooser of one file-system folder.
#pragma once

#include <string>

class CWnd;

namespace framework {

// Shows a folder chooser titled `title`, owned by `owner` (null: the active dialog), opening at
// the user's home folder (never at *folder), offering file-system folders only. On OK sets
// *folder to the chosen folder's absolute path (narrow) and returns true; on cancel returns
// false and leaves *folder unchanged.
bool BrowseForFolder(CWnd* owner, const std::string& title, std::string* folder);

}  // namespace framework
