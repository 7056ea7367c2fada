// SaveOptions: how CRasterImage::Save writes a copy beyond the encoder's own choice: the
// encoder's parameters, an encoder chosen by another extension than the path's, what of the
// source's metadata travels, and whether an existing file of the name may be replaced.
#pragma once

#include <string>

#include "platform/codec/codec.h"

class FolderSyncs;
class SyncLane;

// What of the source's metadata a copy keeps.
enum class MetadataChoice {
  kAll,         // EXIF, XMP, the colour profile and the resolution, as the source had them
  kNoLocation,  // all of it but where the picture was taken (codec::RemoveLocation)
  kNone,        // only the colour profile, so the colours stay the same (codec::KeepOnlyColourProfile)
};

struct SaveOptions {
  // Quality and lossless coding; the defaults are the encoder's own.
  codec::EncoderParameters Encoder;
  // The extension whose encoder writes the file (".png"), whatever the path's; empty: the path's.
  std::string EncoderExtension;
  MetadataChoice Metadata = MetadataChoice::kAll;
  // False: a file that already has the final name is left alone and the save fails (kExists),
  // even when it appeared while the copy was being written.
  bool Replace = true;
  // Where the copy's folder is noted for its batch to sync once (FolderSyncs, not owned); null:
  // the folder is synced right after the rename.
  FolderSyncs* Folders = nullptr;
  // Where the written copy is handed for its sync and rename (SyncLane, not owned), the save's
  // SaveFailure::waiting then giving its outcome; null: the save finishes the file itself.
  SyncLane* Lane = nullptr;
};
