// Encoding into a file that appears complete or not at all.
#pragma once

#include <functional>
#include <string>

#include "image/hresult.h"
#include "image/save_failure.h"
#include "platform/codec/codec.h"

class FolderSyncs;
class SyncLane;

// The temporary name beside `path` that the encoder writes first: "." + the final name +
// ".pictora-partial-XXXXXX" in the same folder (the final name shortened when the whole would pass
// the file system's 255-byte name limit), so a user who finds one can tell what it is.
std::string PartialFileTemplate(const std::string& path);

// Whether `name` (a bare file name) has the form of PartialFileTemplate's names once mkstemp has
// filled them in: "." + a name + ".pictora-partial-" + six characters. Such a file is another
// save's unfinished output, or what an interrupted one left, and never an input.
bool IsPartialFileName(const std::string& name);

// Encodes `bitmap` with encoder `clsid` into a new temporary file beside `path`
// (CreatePartialFile on PartialFileTemplate: made by mkstemp and locked by this writer; with
// `lane`, one made ahead there and named so, when one is ready), writing
// through that file's descriptor only, syncs it, renames it over `path` and syncs the folder.
// Neither name is ever opened for writing, so a link put in place of the temporary name by
// someone else who may write into the folder redirects nothing; should the rename then carry
// another file to `path`, that entry is removed again and the save fails (kReplaced). On any
// failure the temporary file is removed and an existing file at `path` is untouched. The new
// file's mode is 0666 less the process's umask. `parameters` go to the encoder (null: its
// defaults). Without `replace`, the temporary file takes the final name only where no file has
// it (checked by the rename itself, so one that appears meanwhile is not replaced either), and
// the save fails with kExists otherwise. With `folders`, the folder is not synced here but noted
// there, for its batch to sync once (see FolderSyncs). With `lane`, the written file is handed
// to it for the sync and the save returns at once: S_OK then says only that the file is written,
// and failure->waiting (`failure` must be given) is the pending save that renames it
// (PendingSave::Finish) or, let go unfinished, removes it. S_OK, or E_FAIL with the reason in *failure (when
// given).
HRESULT SaveAtomically(const std::string& path, const codec::Bitmap& bitmap, const codec::Guid& clsid,
                       SaveFailure* failure = nullptr, const codec::EncoderParameters* parameters = nullptr,
                       bool replace = true, FolderSyncs* folders = nullptr, SyncLane* lane = nullptr);

// Writes the whole file into the descriptor it is given, from its start: Ok, or the failure
// with the system's error number of a failed write in *write_error (0 for any other failure).
using DescriptorWriter = std::function<codec::Status(int fd, int* write_error)>;
// The same save with `write` in place of an encoder: the file appears complete or not at all.
HRESULT SaveAtomically(const std::string& path, const DescriptorWriter& write, SaveFailure* failure = nullptr,
                       bool replace = true, FolderSyncs* folders = nullptr, SyncLane* lane = nullptr);
