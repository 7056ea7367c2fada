// The host services around files and the desktop: path tests, folder creation, folder
// enumeration, launching the file manager and the text viewer, and the extension of a path.
// Paths are narrow strings, bytes as the file system takes them; "/" is the separator.
#pragma once

#include <string>
#include <vector>

namespace shell {

// True when `path` names an existing file or folder (links followed).
bool PathFileExists(const std::string& path);
// True when `path` names an existing folder.
bool PathIsDirectory(const std::string& path);

// Result codes of CreateDirectoryWithParents, after the shell's own.
inline constexpr int kErrorSuccess = 0;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorBadPathname = 161;     // not a fully qualified (absolute) path
inline constexpr int kErrorFilenameExcedRange = 206;
inline constexpr int kErrorAlreadyExists = 183;   // the path exists already (folder or file)
inline constexpr int kErrorCancelled = 1223;

// Creates the folder `path` and every missing parent. Only absolute paths are accepted.
// Returns kErrorSuccess, kErrorAlreadyExists when `path` already exists (a folder or a file),
// kErrorBadPathname for an empty or relative path, kErrorPathNotFound when a file stands where
// a parent folder must go, kErrorAccessDenied without permission (or on a read-only file
// system), kErrorFilenameExcedRange for a path or name too long. Parents made before a failure
// stay.
int CreateDirectoryWithParents(const std::string& path);

// One entry of a folder.
struct FolderEntry {
  std::string name;      // bare name, bytes as stored
  bool is_directory;     // true for folders (links to folders included)
  bool is_link = false;  // the entry itself is a symbolic link (to whatever it points at)
};

// Every entry of `folder` except "." and "..", sorted by name in byte order (names are any
// bytes the file system holds, valid text or not). False, with *entries empty, when the folder
// cannot be read (does not exist, names a file, no permission).
bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

// The extension of the last component of `path`: from its last "." to the end, dot included;
// "" when the last component has no dot.
std::string PathFindExtension(const std::string& path);
std::u16string PathFindExtension(const std::u16string& path);

// Opens `folder` in the desktop's file manager, or `file` in its text viewer, by handing an
// argument vector to the desktop's opener (xdg-open); no shell command line is ever built.
// Returns false when the opener cannot be started. Does not wait for it.
bool OpenInFileManager(const std::string& folder);
bool OpenInTextViewer(const std::string& file);

// The folder of the running executable ("" when unknown).
std::string ExecutableFolder();
// The executable's file name without folder (the application name).
std::string ExecutableName();

}  // namespace shell
