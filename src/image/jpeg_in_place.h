// JpegInPlace: a JPEG photograph stamped in place. Only the blocks a stamp changes are coded
// again, with the file's own quantisation tables and sampling; every other block keeps the
// source's coefficients, and the copy keeps the source's progression or baseline coding and
// restart interval. The stamp is drawn on a small picture of the MCUs it touches (with the
// context their decode needs), decoded exactly as a Load decodes those pixels, so that the
// same drawing code gives the same pixels there as on the whole picture.
//
//   JpegInPlace jpeg;
//   jpeg.Open(path);                          // the header: size, what stands in the way
//   jpeg.LoadArea(changed, &band, &origin);   // band: a CRasterImage of the touched MCUs
//   ... draw on band, the picture's pixel (x, y) being band's (x - origin.x, y - origin.y) ...
//   jpeg.StoreArea(band, &options);           // changed blocks coded again, the file coded
//   jpeg.Save(output, &failure, replace);     // written as CRasterImage::Save writes
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/hresult.h"
#include "image/raster_image.h"
#include "image/save_failure.h"
#include "image/save_options.h"
#include "platform/codec/jpeg_coefficients.h"
#include "platform/gdi/types.h"

class JpegInPlace {
 public:
  JpegInPlace() = default;
  JpegInPlace(const JpegInPlace&) = delete;
  JpegInPlace& operator=(const JpegInPlace&) = delete;

  // Reads the header of the file at `path`. S_OK for a JPEG file whose header reads (it may
  // still have an Obstacle()); E_FAIL for any other file, E_OUTOFMEMORY.
  HRESULT Open(const char* path);

  // The upright picture's size (what Load would give).
  int GetWidth() const;
  int GetHeight() const;
  // What keeps the file's blocks from being kept (kNone: nothing).
  codec::JpegObstacle Obstacle() const;
  // Whether the file's quantisation tables are those the JPEG encoder writes at `quality`.
  bool HasTablesOfQuality(int quality) const;

  // The share (0 to 1) of the picture's pixels that LoadArea decodes for `changed` (picture
  // pixels): the MCUs it touches, with the context their decode needs.
  double DecodedShare(const gdi::RECT& changed) const;

  // Reads every block of the file and decodes the MCUs `changed` touches, with their context,
  // into `band` (emptied first) as Load makes its picture (24-bit, or 8-bit grey with its grey
  // colour table); *origin is where the band's top-left pixel lies in the picture. `band` stays
  // empty when `changed` holds no pixel of the picture. Keeps a copy of the pixels to tell what
  // the stamp changed. S_OK; E_FAIL for a file whose blocks cannot be kept or whose coded
  // data libjpeg finds wrong (a Load then decides what the file is), E_OUTOFMEMORY.
  HRESULT LoadArea(const gdi::RECT& changed, CRasterImage* band, gdi::POINT* origin);

  // Codes again the blocks of the touched MCUs whose pixels differ in `band` from those LoadArea
  // gave, then codes the whole file in memory with the source's metadata as Load would have it,
  // edited by options->Metadata (all of it without options). Lets the blocks go. S_OK; E_FAIL
  // when a block cannot be coded, E_OUTOFMEMORY.
  HRESULT StoreArea(const CRasterImage& band, const SaveOptions* options);

  // Writes the coded file to `path` as CRasterImage::Save writes a copy: a temporary file beside
  // it renamed over it when complete, an existing file replaced only with `replace`, the folder
  // synced now or noted in `folders` for its batch; with `lane`, finished there (see
  // SaveAtomically). S_OK, or E_FAIL with the reason in *failure (when given).
  HRESULT Save(const char* path, SaveFailure* failure, bool replace, FolderSyncs* folders = nullptr,
               SyncLane* lane = nullptr) const;

  // Bytes the file's blocks take while they are held (from Open on).
  std::uint64_t BlockBytes() const;

 private:
  // The MCUs (as a rectangle of pixels, clipped to the picture) that `changed` touches, and the
  // larger rectangle decoded for them (their upsampling context); both empty when `changed`
  // holds no pixel of the picture.
  gdi::RECT TouchedArea(const gdi::RECT& changed) const;
  gdi::RECT DecodedArea(const gdi::RECT& changed) const;

  std::unique_ptr<codec::JpegCoefficients> file_;
  CRasterImage original_;      // the band's pixels as decoded
  gdi::RECT touched_{};        // the touched MCUs
  gdi::POINT origin_{};        // the band's top-left pixel in the picture
  std::vector<std::uint8_t> coded_;
};

// Whether a save to `output_path` with `options` writes a JPEG file (the encoder its extension,
// or options->EncoderExtension, chooses).
bool SavesAsJpeg(const char* output_path, const SaveOptions* options);
