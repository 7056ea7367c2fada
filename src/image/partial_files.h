// The temporary ("partial") files that atomic saves write before renaming them over their final
// names: making them so that their writer holds a lock on each, the list of those this process is
// writing (so that an interrupted process can take them away), and the removal of those that a
// killed run left behind.
#pragma once

#include <string>

// Makes a new partial file from `pattern` (a path ending in "XXXXXX", which mkstemp fills in;
// the result in *path) and returns its descriptor, open for reading and writing, close-on-exec,
// with an exclusive lock (flock) on it that lasts until the descriptor is closed. The file is
// listed as this process's until ForgetPartialFile. -1 with errno set when it cannot be made, or
// with ECANCELED once AbandonPartialFiles has run.
int CreatePartialFile(const std::string& pattern, std::string* path);

// Makes a partial file in `folder` (a path; "" is the working folder) that has no name yet
// (O_TMPFILE): open for reading and writing, close-on-exec, mode 0600, locked as
// CreatePartialFile's are. Nobody else can reach it until NamePartialFile gives it a name, and
// it goes with its descriptor, whatever ends the process. -1 with errno set when the file system
// cannot make one, or with ECANCELED once AbandonPartialFiles has run.
int MakeUnnamedPartialFile(const std::string& folder);
// Gives the unnamed partial file `fd` (from MakeUnnamedPartialFile, in the folder of `pattern`)
// a name from `pattern` (as CreatePartialFile's, "XXXXXX" filled in, in *path) that no file has,
// and lists it as CreatePartialFile does. False, with errno set, when no name could be given
// (or AbandonPartialFiles has run: ECANCELED); the file stays unnamed, for its caller to close.
bool NamePartialFile(int fd, const std::string& pattern, std::string* path);

// Takes `path` off the list (its file was renamed or removed). Call before closing the descriptor.
void ForgetPartialFile(const std::string& path);

// Removes every listed partial file and refuses new ones for the rest of the process: what an
// interrupted process calls just before it ends, while other threads may still be writing. Safe
// to call from any thread (not from a signal handler).
void AbandonPartialFiles();

// Removes the partial files in `folder` (names as IsPartialFileName gives them) that no writer
// holds: left by a run that was killed or lost its power. A file another run is still writing
// is locked by its writer and left alone. Returns how many were removed.
int RemoveStalePartialFiles(const std::string& folder);
