// SaveFailure: why CRasterImage::Save gave a failure status, for messages that name the file.
#pragma once

#include <memory>

class PendingSave;

struct SaveFailure {
  enum class Kind {
    kNone,         // saved
    kNoPicture,    // the object holds no bitmap
    kNoEncoder,    // no encoder has the path's extension (or the format asked for)
    kNameTooLong,  // the final name passes the file system's limit for a name
    kWriteFailed,  // making, writing, syncing or renaming the file failed; see `error`
    kReplaced,     // the temporary file's name was given to another file while it was written
    kNoMemory,     // no memory for the save's own work
    kExists,       // a file of the final name exists and was not to be replaced
  };
  SaveFailure(Kind kind = Kind::kNone, int error = 0) : kind(kind), error(error) {}

  Kind kind = Kind::kNone;
  int error = 0;  // the system's error number behind kWriteFailed; 0 when there is none
  // A save handed to a SyncLane: written, its sync and rename still to come (PendingSave::Finish
  // gives the final kind and error). Null when the save finished where it was called.
  std::shared_ptr<PendingSave> waiting;
};
