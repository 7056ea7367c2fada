// CRasterImage: one picture decoded from a file, held as a bottom-up DIB section that can be
// selected into a memory device context and drawn on, with direct access to its pixel rows, and
// saved again with the encoder that a file name's extension chooses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/hresult.h"
#include "image/save_failure.h"
#include "image/save_options.h"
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

  // Decodes the file at `path` (narrow, bytes as the file system takes them; the first page, and
  // every frame of an animated GIF or WebP, see GetFrame) into a bottom-up DIB section, turned
  // upright as the file's orientation says (so the width and height are those a viewer shows).
  // S_OK, or E_FAIL / E_OUTOFMEMORY with the object unchanged (the codec platform does not
  // start, a null path, a file that cannot be opened or decoded, no memory for the section).
  // Does not release a bitmap already held: callers Destroy() first.
  HRESULT Load(const char* path);
  // The status Load(path) gives, for a search that drops each picture at once: the object holds
  // no bitmap afterwards. Where the codec can tell without building the picture (JPEG, PNG, ICO:
  // every check of the decoder, the pixels not) no picture memory is taken; other files are
  // loaded in full and released. Differs from Load only where Load would run out of memory for the
  // picture. Callers Destroy() first, as for Load.
  HRESULT CheckLoad(const char* path);
  // Makes this object hold a copy of `other`'s picture: a new DIB section of the same size,
  // pixel format, colour table and alpha, with the same pixels, and the same metadata. Two
  // copies of one file made this way are equal by construction, whatever happens to the file in
  // between, and cost a copy of the rows instead of a second decode. S_OK; with this object
  // unchanged, E_FAIL when `other` holds no bitmap or the section cannot be made and
  // E_OUTOFMEMORY when there is no memory for the rows. Like Load, does not release a bitmap
  // already held: callers Destroy() first. Only `other`'s own picture is copied, never further
  // frames of an animation (each frame can be copied on its own: LoadCopyOf(other.GetFrame(i))).
  HRESULT LoadCopyOf(const CRasterImage& other);
  // The same for the part of `other`'s picture inside `area` (pixels, from the picture's top-left
  // corner; clipped to the picture): a section of the clipped area's size, in `other`'s pixel
  // format, row order, colour table and alpha, holding those pixels, and `other`'s metadata. What
  // a drawing on only part of a picture needs, at the cost of that part. E_FAIL, with this object
  // unchanged, also when the clipped area is empty or the pixels are smaller than a byte (1- and
  // 4-bit sections: copy those whole).
  HRESULT LoadCopyOf(const CRasterImage& other, const gdi::RECT& area);
  // The same as LoadCopyOf(other) for a copy that is only drawn on with text and then blended
  // back onto `other` in place (gdi::AlphaBlend, unturned, constant alpha): where `other`'s
  // format allows (gdi::InkLayerFits), the new section is an ink layer over `other`'s picture
  // (gdi::AttachInkLayer), which copies the picture in only where the text is drawn and blends
  // only there, to the same pixels as a full copy would give; its pixels must not be read
  // otherwise. Other formats get a full copy. `other` must outlive the copy. Statuses as
  // LoadCopyOf.
  HRESULT LoadInkLayerOf(const CRasterImage& other);
  // Releases the bitmap and an animation's further frames (callers first select them out of any
  // device context); no-op when empty.
  void Destroy();

  // An animation's frames, in order: 1 for a still picture, 0 when the object is empty. Frame 0
  // is this object itself; frames 1.. are objects of their own, each holding a whole canvas of
  // this object's size and pixel format (32-bit straight ARGB, as frame 0 of an animation), to
  // be drawn on like this one. Their display times and loop count are in GetMetadata(). Save
  // writes every frame where the format holds animations (GIF, WebP) and frame 0 alone
  // elsewhere. `index` must be below GetFrameCount().
  int GetFrameCount() const { return Bitmap ? 1 + static_cast<int>(Frames.size()) : 0; }
  CRasterImage& GetFrame(int index) { return index == 0 ? *this : *Frames[static_cast<std::size_t>(index - 1)]; }
  const CRasterImage& GetFrame(int index) const {
    return index == 0 ? *this : *Frames[static_cast<std::size_t>(index - 1)];
  }

  // Writes the bitmap to `path` with the encoder the path's extension chooses (format
  // kGuidNull; the extension is compared without regard to ASCII case) or the encoder of
  // `format`, with that encoder's default settings and the metadata of the file last loaded
  // (which says orientation 1; a JPEG source also sets the JPEG quality and chroma subsampling).
  // The file appears complete or not at all: the encoder writes ".<name>.pictora-partial-XXXXXX"
  // beside it, which is synced and renamed over `path` only when complete and removed otherwise,
  // so an existing file of that name is replaced whole or left untouched. The new file's mode is
  // 0666 less the umask. S_OK; E_FAIL when the codec platform does not start, no encoder fits,
  // the object holds no bitmap, or the file cannot be written; E_OUTOFMEMORY for a null path or
  // no memory. The object is not changed. When `failure` is given it receives the reason (kNone
  // on S_OK); see SaveAtomically for how the temporary file is written. `options`, when given,
  // choose the encoder's parameters, its extension, the metadata kept and whether an existing
  // file is replaced (see SaveOptions); without them everything is as described above.
  HRESULT Save(const char* path, const codec::Guid& format, SaveFailure* failure = nullptr,
               const SaveOptions* options = nullptr) const;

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
  // Fills its band from an area of a JPEG file's blocks as Load fills a picture.
  friend class JpegInPlace;
  // Makes its bands of rows as Load makes a 24-bit picture.
  friend class StreamedJpegStamp;

  // Creates the DIB section (pixels zero, colour table black); height > 0 bottom-up, < 0
  // top-down; masks (three words) are read for BI_BITFIELDS only. flags bit 0 marks an image with
  // straight alpha, which the section is told of so that blends keep its transparency. False,
  // with the object unchanged, when the section cannot be made.
  bool CreateDib(int width, int height, int bits_per_pixel, std::uint32_t compression,
                 const std::uint32_t* masks, std::uint32_t flags);
  // The same over pixels decoded elsewhere, which the section takes over instead of copying:
  // `pixels` holds height rows of the section's row bytes, bottom row first.
  bool AdoptDib(std::unique_ptr<std::uint8_t[]> pixels, int width, int height, int bits_per_pixel,
                std::uint32_t compression, const std::uint32_t* masks, std::uint32_t flags);
  // Reads the geometry back from Bitmap; orientation 1 top-down, 2 bottom-up.
  void RefreshGeometry(int orientation);
  // The section and its geometry, kept before a new section is made so that a step failing
  // after it can put the object back as it was.
  struct SectionState {
    gdi::HBITMAP Bitmap;
    std::uint8_t* Bits = nullptr;
    int Width = 0, Height = 0, Pitch = 0, BitsPerPixel = 0;
    bool IsDibSection = false, HasAlphaChannel = false;
    int TransparentIndex = -1;
  };
  SectionState KeepSection() const;
  // Deletes the section made since `kept` and puts `kept` back. Returns E_FAIL.
  HRESULT RestoreSection(const SectionState& kept);
  // Makes the section for `decoded` and fills it: rows copied as they are when the section can
  // hold the decoded format (indexed with its palette, 16-bit 5-5-5 and 5-6-5, 24- and 32-bit RGB,
  // 32-bit straight ARGB), otherwise converted by drawing into 32-bit RGB, or 32-bit straight
  // ARGB for formats with alpha. On failure the object is as it was before the call.
  HRESULT CopyFromDecoded(codec::Bitmap& decoded);
  // The further frames of `decoded` as image objects of their own (CopyFromDecoded each), into
  // *frames. S_OK, or the failure of the first that cannot be made (*frames then incomplete).
  static HRESULT FramesFromDecoded(codec::Bitmap& decoded, std::vector<std::unique_ptr<CRasterImage>>* frames);
  // A codec bitmap over this object's pixels, as Save hands it to the encoder: 32-bit straight
  // ARGB for an image with alpha, else in the layout of its section. Fails without a bitmap.
  codec::Status CodecBitmap(std::unique_ptr<codec::Bitmap>* out) const;
  // Writes `count` colour-table entries from index `first`, through the image's device context.
  void SetColorTable(unsigned first, unsigned count, const gdi::RGBQUAD* colors);
  // The image's memory device context with Bitmap selected, counted: every AcquireDC is matched
  // by one ReturnDC, and the last ReturnDC gives the context back to DcCache. Null when no
  // context can be made.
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
  std::vector<std::unique_ptr<CRasterImage>> Frames;  // an animation's frames after the first
};
