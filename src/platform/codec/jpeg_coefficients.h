// JpegCoefficients: a JPEG file held as its quantised DCT coefficients, so that a copy can change
// a few blocks and keep every other block as it was: read the blocks (turned upright losslessly
// where the EXIF orientation asks for it), decode an area of them to pixels as the whole
// picture's decode gives those pixels, put back the blocks of an area from changed pixels coded
// with the file's own quantisation tables and sampling, and write the file again with its
// progression or baseline coding, its restart interval and the given metadata.
//
// Coordinates are those of the upright picture, in pixels. The blocks of one MCU (minimum coded
// unit) are coded together: areas given here start on an MCU's corner and end on one or on the
// picture's right and bottom edges.
//
// Safe to use from several threads at once on different objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/codec/codec.h"
#include "platform/codec/status.h"

namespace codec {

// Why the blocks of a file cannot be kept as they are.
enum class JpegObstacle {
  kNone,         // they can
  kColourSpace,  // neither YCbCr with three components nor greyscale (CMYK, YCCK, RGB-stored)
  kArithmetic,   // arithmetic coding
  kSampling,     // sampling factors libjpeg's upsampler does not take
  kOrientation,  // an EXIF orientation whose turn would cut the picture's partial edge MCUs
  kTooLarge,     // past the decode budget (the decoder refuses such a picture too)
};

class JpegCoefficients {
 public:
  // Reads the header of the JPEG file at `path` (a narrow path, bytes as the file system takes
  // them); the file stays open for ReadBlocks. Ok; FileNotFound / AccessDenied when it cannot be
  // opened, UnknownImageFormat when it is no JPEG file, GenericError for a damaged header,
  // OutOfMemory.
  static Status Open(const char* path, std::unique_ptr<JpegCoefficients>* out);
  ~JpegCoefficients();
  JpegCoefficients(const JpegCoefficients&) = delete;
  JpegCoefficients& operator=(const JpegCoefficients&) = delete;

  // The upright picture's size, and the size of one of its MCUs, in pixels.
  int Width() const;
  int Height() const;
  int McuWidth() const;
  int McuHeight() const;
  // MCUs an area needs around it to decode as the whole picture does there: one across (down)
  // when a colour component is subsampled across (down), whose upsampling reads the next
  // samples; none otherwise.
  int ContextColumns() const;
  int ContextRows() const;

  // What keeps the blocks from being kept (kNone: nothing), as the header tells.
  JpegObstacle Obstacle() const;
  // Whether the file's quantisation tables are those EncodeJpeg writes at `quality` (1-100).
  bool HasTablesOfQuality(int quality) const;
  // The metadata the decode gives the upright picture (CreateBitmapFromFile): EXIF, XMP, ICC,
  // resolution, quality and sampling, orientation 1.
  const ImageMetadata& Metadata() const;
  // Bytes ReadBlocks takes for the blocks (twice the coefficients for a picture turned upright).
  std::uint64_t BlockBytes() const;

  // Reads every block (Obstacle() must be kNone). Ok; GenericError when libjpeg finds anything
  // wrong with the coded data (a damaged or cut file decodes with gaps that the copy must not
  // keep as blocks) or when a progressive file leaves coefficients unsent (its decode smooths
  // those blocks across their neighbours); OutOfMemory.
  Status ReadBlocks();

  // Decodes `area` into *out (24-bit RGB, or 8-bit grey with a grey palette, as DecodeJpeg
  // gives): pixels as CreateBitmapFromFile gives them at the same places, except within
  // ContextColumns() / ContextRows() MCUs of an edge of `area` that is not the picture's.
  // InvalidParameter for an area that is not MCU-aligned or not inside the picture.
  Status DecodeArea(const Rect& area, std::unique_ptr<Bitmap>* out) const;

  // Puts back the blocks of `area` from `stamped`, a picture whose pixel (0, 0) lies at `origin`
  // and which covers `area`: each block whose pixels differ from `original` (the same pixels
  // before the change, same size and format) is coded again from `stamped` with the file's
  // quantisation tables and sampling (colour conversion, downsampling and forward transform
  // libjpeg's own); the other blocks stay as read. InvalidParameter for pictures or an area that
  // do not fit; GenericError, OutOfMemory.
  Status ReplaceBlocks(const Rect& area, const Bitmap& original, const Bitmap& stamped, int origin_x, int origin_y);
  // Blocks that ReplaceBlocks has coded again so far, of all components.
  std::uint64_t ReplacedBlocks() const;

  // The whole file coded again into *out: every block as it stands, the source's quantisation
  // tables, sampling, restart interval and scans (a progressive file's progression, a
  // sequential file's scans), Huffman tables optimised unless the source used the standard
  // ones, and `metadata` written as EncodeJpeg writes it (EXIF, XMP, ICC, the JFIF resolution).
  // GenericError when a block cannot be coded, OutOfMemory.
  Status Encode(const ImageMetadata& metadata, std::vector<std::uint8_t>* out) const;

 // What the object holds (jpeg_coefficients_state.h, internal to the codec layer).
  struct State;

 private:
  explicit JpegCoefficients(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace codec
