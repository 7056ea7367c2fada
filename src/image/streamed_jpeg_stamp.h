// StreamedJpegStamp: one large JPEG photograph stamped and written again while it is still being
// read, so that one picture keeps three cores busy: its rows are decoded on a thread of their own
// into bands of rows, each band is stamped on a second thread, and the stamped rows are coded on
// the calling thread into the output file, band after band. Only a few bands are held at a time.
// The rows are decoded and coded with the settings Load and Save use, and a stamp that gives each
// band's pixels as it would give them on the whole picture makes the very file Save would write.
//
//   StreamedJpegStamp stream;
//   stream.Open(path);                        // S_OK: a colour JPEG shown as stored
//   stream.StampAndSave(stamp, output, &options, &end, &failure);
#pragma once

#include <functional>
#include <memory>

#include "image/hresult.h"
#include "image/raster_image.h"
#include "image/save_failure.h"
#include "image/save_options.h"

namespace codec { class JpegRowReader; }

class StreamedJpegStamp {
 public:
  // Rows per band: a multiple of every JPEG's MCU height.
  static constexpr int kBandRows = 256;
  // Bands held at once: decoded, being stamped, stamped and being coded.
  static constexpr int kBandsHeld = 4;

  // Lays the stamp on `band` (24-bit, the picture's width, kBandRows high), whose top row is the
  // picture's row `top`; its first `rows` rows are the picture's, any further ones are not
  // written. `scratch` is an image of the same size and format for the stamp's own use (its
  // pixels left from an earlier band; CopyPixels makes it a copy of the band). False when the
  // stamp cannot be laid: the file is then not written. A stamp that throws (no memory for its
  // work) counts as one that cannot be laid.
  using BandStamp = std::function<bool(CRasterImage& band, CRasterImage& scratch, int top, int rows)>;

  // How StampAndSave ended.
  enum class End {
    kSaved,       // the file was written
    kNotSaved,    // the save failed (the reason in its SaveFailure)
    kNotDecoded,  // the coded data failed part way: nothing was written
    kNotStamped,  // the stamp could not be laid on a band, or no memory for a band's work:
                  // nothing was written
  };

  StreamedJpegStamp();
  ~StreamedJpegStamp();
  StreamedJpegStamp(const StreamedJpegStamp&) = delete;
  StreamedJpegStamp& operator=(const StreamedJpegStamp&) = delete;

  // Reads the header of the file at `path`. S_OK for a file that Load would decode as a JPEG
  // into a 24-bit picture shown as stored; E_FAIL for any other file (Load then decides what it
  // is), E_OUTOFMEMORY. Call once.
  HRESULT Open(const char* path);
  int GetWidth() const;
  int GetHeight() const;

  // Decodes, stamps and writes the picture as described above, into `path` as
  // CRasterImage::Save(path, kGuidNull, failure, options) writes its copy (which must choose
  // the JPEG encoder, see SavesAsJpeg): the source's metadata edited by options->Metadata, the
  // encoder's parameters, a temporary file renamed over `path` only once complete and removed
  // otherwise, an existing file replaced only as the options say. S_OK with *end kSaved;
  // otherwise E_FAIL (E_OUTOFMEMORY) with *end telling why and *failure the save's reason.
  HRESULT StampAndSave(const BandStamp& stamp, const char* path, const SaveOptions* options, End* end,
                       SaveFailure* failure);

  // Copies `from`'s pixels into `to`, an image of the same size and format. E_FAIL otherwise.
  static HRESULT CopyPixels(const CRasterImage& from, CRasterImage& to);

 private:
  std::unique_ptr<codec::JpegRowReader> reader_;
};
