// Encoding into a file that appears complete or not at all.
#pragma once

#include <string>

#include "image/hresult.h"
#include "platform/codec/codec.h"

// The temporary name beside `path` that the encoder writes first: "." + the final name +
// ".pictora-partial-XXXXXX" in the same folder (the final name shortened when the whole would pass
// the file system's 255-byte name limit), so a user who finds one can tell what it is.
std::string PartialFileTemplate(const std::string& path);

// Whether `name` (a bare file name) has the form of PartialFileTemplate's names once mkstemp has
// filled them in: "." + a name + ".pictora-partial-" + six characters. Such a file is another
// save's unfinished output, or what an interrupted one left, and never an input.
bool IsPartialFileName(const std::string& name);

// Encodes `bitmap` with encoder `clsid` into a new temporary file beside `path` (mkstemp on
// PartialFileTemplate), syncs it and renames it over `path` only when the encoder succeeded.
// On any failure the temporary file is removed and an existing file at `path` is untouched.
// The new file's mode is 0666 less the process's umask. S_OK or E_FAIL.
HRESULT SaveAtomically(const std::string& path, const codec::Bitmap& bitmap, const codec::Guid& clsid);
