// CRasterImage: construction, destruction, loading and releasing the bitmap.
#include "image/raster_image.h"

#include <new>

#include "image/codec_session.h"
#include "image/dc_cache.h"
#include "platform/codec/codec.h"

CRasterImage::CRasterImage() { CodecSession::AddImage(); }

CRasterImage::~CRasterImage() {
  // A context still held would keep the bitmap selected, and a selected bitmap cannot go.
  if (Dc) {
    Dc->SelectObject(PreviousBitmap);
    PreviousBitmap.reset();
    DcCache::Give(std::move(Dc));
    DcRefCount = 0;
  }
  Destroy();
  CodecSession::ReleaseImage();
}

HRESULT CRasterImage::Load(const char* path) {
  if (!CodecSession::Start()) return E_FAIL;
  if (path == nullptr) return E_FAIL;
  // The path goes to the codec as the bytes the file system takes: no detour through UTF-16,
  // so a name that is not valid text in the locale still loads.
  std::unique_ptr<codec::Bitmap> decoded;
  if (codec::CreateBitmapFromFile(path, &decoded) != codec::Status::Ok || !decoded) return E_FAIL;
  const SectionState kept = KeepSection();
  const HRESULT result = CopyFromDecoded(*decoded);
  if (FAILED(result)) return result;
  std::vector<std::unique_ptr<CRasterImage>> frames;
  const HRESULT framed = FramesFromDecoded(*decoded, &frames);
  if (FAILED(framed)) {
    RestoreSection(kept);
    return framed;
  }
  Frames = std::move(frames);
  Metadata = std::move(decoded->Metadata());
  return S_OK;
}

HRESULT CRasterImage::FramesFromDecoded(codec::Bitmap& decoded, std::vector<std::unique_ptr<CRasterImage>>* frames) {
  try {
    for (std::unique_ptr<codec::Bitmap>& bitmap : decoded.Frames()) {
      auto frame = std::make_unique<CRasterImage>();
      const HRESULT result = frame->CopyFromDecoded(*bitmap);
      if (FAILED(result)) return result;
      bitmap.reset();  // its rows are the frame's now, or copied: the decoded frame has served
      frames->push_back(std::move(frame));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CRasterImage::CheckLoad(const char* path) {
  if (!CodecSession::Start()) return E_FAIL;
  if (path == nullptr) return E_FAIL;
  std::unique_ptr<codec::Bitmap> decoded;
  if (codec::CheckBitmapFile(path, &decoded) != codec::Status::Ok) return E_FAIL;
  if (!decoded) return S_OK;  // told without a picture
  // Decoded in full: the sections are made as Load makes them, so that it can fail as Load would.
  HRESULT result = CopyFromDecoded(*decoded);
  if (SUCCEEDED(result)) result = FramesFromDecoded(*decoded, &Frames);
  Destroy();
  return result;
}

void CRasterImage::Destroy() {
  if (!Bitmap) return;
  const gdi::HBITMAP old = std::move(Bitmap);
  Bitmap.reset();
  Bits = nullptr;
  Width = 0;
  Height = 0;
  BitsPerPixel = 0;
  Pitch = 0;
  TransparentIndex = -1;
  HasAlphaChannel = false;
  IsDibSection = false;
  Metadata = codec::ImageMetadata{};
  Frames.clear();
  gdi::DeleteObject(old);
}
