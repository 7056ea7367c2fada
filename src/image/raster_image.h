// CRasterImage: one picture decoded from a file, held as a bottom-up DIB section that can be
// selected into a memory device context and drawn on, with direct access to its pixel rows, and
// saved again with the encoder that a file name's extension chooses.
#pragma once

#include <cstdint>
#include <string>

#include "image/hresult.h"
#include "platform/codec/bitmap.h"
#include "platform/codec/guid.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace codec { class Bitmap; }

class CRasterImage {
 public:
  // An empty object; counts one more live image object in CodecSession.
  CRasterImage();
  // Releases the bitmap; the last live object going stops the codec platform.
  virtual ~CRasterImage();
  CRasterImage(const CRasterImage&) = delete;
  CRasterImage& operator=(const CRasterImage&) = delete;

  // Decodes the file at `path` (narrow, bytes as the file system takes them). S_OK, or E_FAIL /
  // E_OUTOFMEMORY with the object unchanged. Does not release a bitmap already held: callers
  // Destroy() first.
  HRESULT Load(const char* path);
  // Releases the bitmap (callers first select it out of any device context); no-op when empty.
  void Destroy();

  // Writes the bitmap to `path` with the encoder the path's extension chooses (format
  // kGuidNull) or the encoder of `format`. The file appears complete or not at all: the encoder
  // writes a temporary file beside it that is renamed over `path` only when complete.
  HRESULT Save(const char* path, const codec::Guid& format) const;

  int GetWidth() const { return Width; }
  int GetHeight() const { return Height; }
  const gdi::HBITMAP& GetBitmapHandle() const { return Bitmap; }
  std::uint8_t* GetBits() const { return Bits; }
  int GetPitch() const { return Pitch; }
  int GetBitsPerPixel() const { return BitsPerPixel; }
  bool HasAlpha() const { return HasAlphaChannel; }

  // The metadata (EXIF, XMP, ICC, JPEG quality and sampling) of the file last loaded; written
  // into the copy by Save where the format can hold it. Empty after Destroy().
  const codec::ImageMetadata& GetMetadata() const { return Metadata; }

 protected:
  // Creates the DIB section; height > 0 bottom-up, < 0 top-down. flags bit 0 marks alpha.
  bool CreateDib(int width, int height, int bits_per_pixel, std::uint32_t compression,
                 const std::uint32_t* masks, std::uint32_t flags);
  // Reads the geometry back from Bitmap; orientation 1 top-down, 2 bottom-up.
  void RefreshGeometry(int orientation);
  HRESULT CopyFromDecoded(codec::Bitmap& decoded);
  void SetColorTable(unsigned first, unsigned count, const gdi::RGBQUAD* colors);
  gdi::Dc* AcquireDC();
  void ReturnDC();

  gdi::HBITMAP Bitmap;
  std::uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Pitch = 0;
  int BitsPerPixel = 0;
  bool IsDibSection = false;
  bool HasAlphaChannel = false;
  int TransparentIndex = -1;
  std::unique_ptr<gdi::Dc> Dc;
  int DcRefCount = 0;
  gdi::HBITMAP PreviousBitmap;
  codec::ImageMetadata Metadata;
};
