// CRasterImage::Save: the encoder chosen by the path's extension or by a format identifier, a
// codec bitmap over the image's own pixels, and an atomic write.
#include <new>

#include "image/atomic_save.h"
#include "image/codec_session.h"
#include "image/raster_image.h"
#include "image/save.h"
#include "image/section_bitmap.h"
#include "platform/codec/codec.h"
#include "platform/codec/metadata_policy.h"
#include "platform/shell/shell.h"

HRESULT EncoderForSave(const char* path, const codec::Guid& format, const SaveOptions* options, codec::Guid* clsid) {
  std::uint32_t count = 0, size = 0;
  if (codec::GetImageEncodersSize(&count, &size) != codec::Status::Ok) return E_FAIL;
  if (static_cast<std::uint64_t>(count) * sizeof(codec::ImageCodecInfo) > size) return E_FAIL;
  // Array new of bytes gives storage aligned for the records that the list starts with.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
  if (!block) return E_OUTOFMEMORY;
  codec::ImageCodecInfo* encoders = reinterpret_cast<codec::ImageCodecInfo*>(block.get());
  if (codec::GetImageEncoders(count, size, encoders) != codec::Status::Ok) return E_FAIL;

  if (path == nullptr) return E_OUTOFMEMORY;
  try {
    const std::string extension = options != nullptr && !options->EncoderExtension.empty()
                                      ? options->EncoderExtension
                                      : shell::PathFindExtension(std::string(path));
    *clsid = format == codec::kGuidNull ? FindEncoderByExtension(extension.c_str(), encoders, count)
                                        : FindEncoderByFormat(format, encoders, count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return *clsid == codec::kGuidNull ? E_FAIL : S_OK;
}

void ApplyMetadataChoice(MetadataChoice choice, codec::ImageMetadata* metadata) {
  if (choice == MetadataChoice::kNoLocation) codec::RemoveLocation(metadata);
  if (choice == MetadataChoice::kNone) codec::KeepOnlyColourProfile(metadata);
}

HRESULT CRasterImage::Save(const char* path, const codec::Guid& format, SaveFailure* failure,
                           const SaveOptions* options) const {
  const auto fail = [failure](HRESULT result, SaveFailure::Kind kind) {
    if (failure != nullptr) *failure = {kind, 0};
    return result;
  };
  if (!CodecSession::Start()) return fail(E_FAIL, SaveFailure::Kind::kNoEncoder);

  codec::Guid clsid;
  const HRESULT found = EncoderForSave(path, format, options, &clsid);
  if (found == E_OUTOFMEMORY) return fail(E_OUTOFMEMORY, SaveFailure::Kind::kNoMemory);
  if (FAILED(found)) return fail(E_FAIL, SaveFailure::Kind::kNoEncoder);

  // No bitmap: nothing to write.
  std::unique_ptr<codec::Bitmap> source;
  if (CodecBitmap(&source) != codec::Status::Ok || !source) return fail(E_FAIL, SaveFailure::Kind::kNoPicture);
  try {
    // An animation's further frames go along; encoders without animations write frame 0 alone.
    for (const std::unique_ptr<CRasterImage>& frame : Frames) {
      std::unique_ptr<codec::Bitmap> pixels;
      if (frame->CodecBitmap(&pixels) != codec::Status::Ok || !pixels)
        return fail(E_FAIL, SaveFailure::Kind::kNoPicture);
      source->Frames().push_back(std::move(pixels));
    }
    source->Metadata() = Metadata;
    if (options == nullptr) return SaveAtomically(path, *source, clsid, failure);
    ApplyMetadataChoice(options->Metadata, &source->Metadata());
    return SaveAtomically(path, *source, clsid, failure, &options->Encoder, options->Replace, options->Folders,
                          options->Lane);
  } catch (const std::bad_alloc&) {
    return fail(E_OUTOFMEMORY, SaveFailure::Kind::kNoMemory);
  }
}

codec::Status CRasterImage::CodecBitmap(std::unique_ptr<codec::Bitmap>* out) const {
  // An image with alpha goes to the encoder as 32-bit straight ARGB over its own pixels; any
  // other as the codec format of its section's layout.
  if (!Bitmap || Bits == nullptr) return codec::Status::InvalidParameter;
  return HasAlphaChannel ? codec::Bitmap::FromScan0(Width, Height, Pitch, codec::kPixelFormat32bppARGB, Bits, out)
                         : BitmapFromSection(Bitmap, out);
}
