// JpegRowWriter: a 24-bit picture written as a JPEG file a few rows at a time, byte for byte the
// file EncodeJpeg writes for the same picture, metadata and parameters (quality, sampling,
// standard Huffman tables, JFIF or EXIF resolution, the metadata markers). Made for a picture
// whose rows are still being decoded and stamped while the first ones are written.
//
// One writer is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/codec.h"
#include "platform/codec/status.h"

namespace codec {

class JpegRowWriter {
 public:
  JpegRowWriter();
  ~JpegRowWriter();
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;

  // Writes the header and metadata of a `width` x `height` picture with `metadata` (the quality
  // and sampling of a JPEG source, EXIF, XMP, ICC) to the file open for writing at `fd` (from its
  // current position; the descriptor stays the caller's). `parameters` as EncodeJpeg takes them
  // (null: its defaults). Ok; InvalidParameter or ValueOverflow for a size EncodeJpeg refuses,
  // Win32Error when a write fails (see Finish), OutOfMemory. Call once.
  Status Start(int fd, int width, int height, const ImageMetadata& metadata, const EncoderParameters* parameters);
  // Codes the next `count` rows (top first), each width x 3 bytes, blue first.
  Status WriteRows(const std::uint8_t* const* rows, int count);
  // Codes the end of the file after the last row and hands every byte to the system. Ok; after a
  // failed write Win32Error with the system's error number of the first failed write in
  // *write_error (when given; 0 for every other status).
  Status Finish(int* write_error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace codec
