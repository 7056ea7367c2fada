// JpegRowReader: a colour JPEG file decoded a few rows at a time, with the same libjpeg settings,
// limits and metadata as DecodeJpegFile, so that the rows are those a whole decode gives. Made
// for a picture that is stamped and written again while it is still being read: only the rows
// asked for are held, never the whole picture.
//
// One reader is used by one thread at a time; it may pass from one thread to another between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/status.h"

namespace codec {

class JpegRowReader {
 public:
  JpegRowReader();
  ~JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;

  // Opens the file at `path` as CreateBitmapFromFile would (a regular file of at most
  // kMaxFileBytes whose first bytes choose the JPEG decoder), reads its header and starts the
  // decode. Ok only for a picture that decodes to 24-bit BGR rows and is shown as stored (no
  // EXIF orientation that turns it); any other status means the file is to be read whole
  // (another format, greyscale or CMYK, a turned picture, a header or limit that fails: a
  // whole decode then decides what the file is). Call once.
  Status Open(const char* path);

  int Width() const;
  int Height() const;
  // The file's metadata, as DecodeJpegFile gives it with its picture.
  const ImageMetadata& Metadata() const;

  // Decodes the next `count` rows (top first) into rows[0..count-1], each Width() x 3 bytes, blue
  // first. Ok; any other status when the coded data fails (the reader is then done) or the file
  // cannot be read (Win32Error). Past the last row: InvalidParameter.
  Status ReadRows(std::uint8_t* const* rows, int count);

 private:
  struct State;
  std::unique_ptr<State> state_;
  ImageMetadata metadata_;
};

}  // namespace codec
