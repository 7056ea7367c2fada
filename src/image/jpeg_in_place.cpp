/*
 * Carries a JPEG from its header to a re-coded copy in memory, and from there to disk. Open,
 * LoadArea, StoreArea and Save run in that order: file_ holds the coefficients until StoreArea has
 * filled coded_, and Save needs nothing but coded_. LoadArea leaves touched_, origin_ and
 * original_ behind, from which StoreArea tells where to look for changed blocks. Codec statuses
 * become HRESULTs on the way out.
 */
#include "image/jpeg_in_place.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "image/atomic_save.h"
#include "image/save.h"

namespace {

HRESULT ResultOf(codec::Status status) {
  if (status == codec::Status::Ok) return S_OK;
  return status == codec::Status::OutOfMemory ? E_OUTOFMEMORY : E_FAIL;
}

// Right and bottom are exclusive. An inverted rectangle counts as empty too: columns 700 to 720
// clipped to a width of 640 give left 700, right 640.
bool Empty(const gdi::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A codec view of an image's pixels (the rows stay the image's).
std::unique_ptr<codec::Bitmap> ViewOf(const CRasterImage& image) {
  std::unique_ptr<codec::Bitmap> view;
  const codec::PixelFormat format =
      image.GetBitsPerPixel() == 8 ? codec::kPixelFormat8bppIndexed : codec::kPixelFormat24bppRGB;
  if (image.GetBits() == nullptr ||
      codec::Bitmap::FromScan0(image.GetWidth(), image.GetHeight(), image.GetPitch(), format, image.GetBits(), &view) !=
          codec::Status::Ok)
    return nullptr;
  return view;
}

}  // namespace

HRESULT JpegInPlace::Open(const char* path) {
  // Both results of an earlier file go first, so that after a failed Open a Save cannot write the
  // previous picture.
  file_.reset();
  coded_.clear();
  return ResultOf(codec::JpegCoefficients::Open(path, &file_));
}

int JpegInPlace::GetWidth() const { return file_ ? file_->Width() : 0; }
int JpegInPlace::GetHeight() const { return file_ ? file_->Height() : 0; }
codec::JpegObstacle JpegInPlace::Obstacle() const {
  // Without an open file some obstacle is reported, so a caller testing for kNone is turned away.
  return file_ ? file_->Obstacle() : codec::JpegObstacle::kColourSpace;
}
bool JpegInPlace::HasTablesOfQuality(int quality) const { return file_ && file_->HasTablesOfQuality(quality); }
std::uint64_t JpegInPlace::BlockBytes() const { return file_ ? file_->BlockBytes() : 0; }

gdi::RECT JpegInPlace::TouchedArea(const gdi::RECT& changed) const {
  if (!file_) return {};
  const int width = file_->Width(), height = file_->Height();
  const int mw = file_->McuWidth(), mh = file_->McuHeight();
  const gdi::RECT clipped{std::max(changed.left, 0), std::max(changed.top, 0), std::min(changed.right, width),
                          std::min(changed.bottom, height)};
  // Must come before the rounding, which with 16-pixel MCUs would turn the empty range 20 to 20
  // into 16 to 32. In a picture 100 wide, columns 20 to 97 become 16 to 112, then end at 100.
  if (Empty(clipped)) return {};
  // Whole MCUs, the last ones ending at the picture's edge.
  return gdi::RECT{clipped.left / mw * mw, clipped.top / mh * mh,
                   std::min((clipped.right + mw - 1) / mw * mw, width),
                   std::min((clipped.bottom + mh - 1) / mh * mh, height)};
}

gdi::RECT JpegInPlace::DecodedArea(const gdi::RECT& changed) const {
  const gdi::RECT touched = TouchedArea(changed);
  if (Empty(touched)) return {};
  // The context is counted in MCUs and added on both sides: one column of 16 pixels widens 32 to
  // 48 into 16 to 64.
  const int cx = file_->ContextColumns() * file_->McuWidth(), cy = file_->ContextRows() * file_->McuHeight();
  return gdi::RECT{std::max(touched.left - cx, 0), std::max(touched.top - cy, 0),
                   std::min(touched.right + cx, file_->Width()), std::min(touched.bottom + cy, file_->Height())};
}

double JpegInPlace::DecodedShare(const gdi::RECT& changed) const {
  const gdi::RECT area = DecodedArea(changed);
  if (Empty(area)) return 0.0;
  // Converted before multiplying, so that a large picture's area cannot overflow int. file_ is set
  // here, since without it the area is empty.
  return static_cast<double>(area.right - area.left) * (area.bottom - area.top) /
         (static_cast<double>(file_->Width()) * file_->Height());
}

HRESULT JpegInPlace::LoadArea(const gdi::RECT& changed, CRasterImage* band, gdi::POINT* origin) {
  band->Destroy();
  original_.Destroy();
  if (!file_ || file_->Obstacle() != codec::JpegObstacle::kNone) return E_FAIL;
  // Done before looking at the area, because StoreArea codes the whole file even when `changed`
  // misses the picture.
  const HRESULT read = ResultOf(file_->ReadBlocks());
  if (FAILED(read)) return read;
  touched_ = TouchedArea(changed);
  const gdi::RECT area = DecodedArea(changed);
  origin_ = gdi::POINT{area.left, area.top};
  *origin = origin_;
  // original_ has no bitmap at this point, which makes StoreArea skip the block replacement.
  if (Empty(area)) return S_OK;  // the stamp leaves the picture as it is: no pixel to decode

  std::unique_ptr<codec::Bitmap> decoded;
  const codec::Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  const HRESULT result = ResultOf(file_->DecodeArea(rect, &decoded));
  if (FAILED(result)) return result;
  if (FAILED(band->CopyFromDecoded(*decoded))) return E_OUTOFMEMORY;
  // Copied before the caller draws, as StoreArea compares the two. Without the copy the band is
  // useless, so it is emptied again.
  const HRESULT kept = original_.LoadCopyOf(*band);
  if (FAILED(kept)) band->Destroy();
  return kept;
}

HRESULT JpegInPlace::StoreArea(const CRasterImage& band, const SaveOptions* options) {
  if (!file_) return E_FAIL;
  try {
    if (!Empty(touched_) && original_.GetBitmapHandle()) {
      const std::unique_ptr<codec::Bitmap> stamped = ViewOf(band), original = ViewOf(original_);
      if (!stamped || !original) return E_FAIL;
      // Only the touched MCUs are offered for replacement, not the context around them. The
      // rectangle is in picture pixels and origin_ maps it into the band: touched column 32 with
      // origin 16 is band column 16.
      const codec::Rect rect{touched_.left, touched_.top, touched_.right - touched_.left,
                             touched_.bottom - touched_.top};
      const HRESULT replaced = ResultOf(file_->ReplaceBlocks(rect, *original, *stamped, origin_.x, origin_.y));
      if (FAILED(replaced)) return replaced;
    }
    codec::ImageMetadata metadata = file_->Metadata();
    if (options != nullptr) ApplyMetadataChoice(options->Metadata, &metadata);
    const HRESULT coded = ResultOf(file_->Encode(metadata, &coded_));
    if (FAILED(coded)) return coded;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The coded file is all the save needs.
  file_.reset();
  // With file_ gone, a second StoreArea fails and the size getters give 0 until the next Open.
  original_.Destroy();
  return S_OK;
}

HRESULT JpegInPlace::Save(const char* path, SaveFailure* failure, bool replace, FolderSyncs* folders,
                          SyncLane* lane) const {
  if (path == nullptr) {
    if (failure != nullptr) *failure = {SaveFailure::Kind::kNoMemory, 0};
    return E_OUTOFMEMORY;
  }
  if (coded_.empty()) {
    if (failure != nullptr) *failure = {SaveFailure::Kind::kNoPicture, 0};
    return E_FAIL;
  }
  const auto write = [this](int fd, int* error) {
    std::size_t done = 0;
    while (done < coded_.size()) {
      // A short write is carried on from `done`: after 4096 of 10000 bytes, the next call offers
      // the remaining 5904.
      const ssize_t n = ::write(fd, coded_.data() + done, coded_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A return of 0 sets no errno, so EIO stands in for it; retrying instead could loop forever.
      if (n <= 0) {
        *error = n < 0 ? errno : EIO;
        return codec::Status::Win32Error;
      }
      done += static_cast<std::size_t>(n);
    }
    return codec::Status::Ok;
  };
  try {
    return SaveAtomically(path, write, failure, replace, folders, lane);
  } catch (const std::bad_alloc&) {
    if (failure != nullptr) *failure = {SaveFailure::Kind::kNoMemory, 0};
    return E_OUTOFMEMORY;
  }
}

bool SavesAsJpeg(const char* output_path, const SaveOptions* options) {
  codec::Guid chosen, jpeg;
  // The comparison comes last, so the two identifiers are read only once both lookups have
  // succeeded.
  return SUCCEEDED(EncoderForSave(output_path, codec::kGuidNull, options, &chosen)) &&
         codec::FindEncoderByDescription(u"JPEG", &jpeg) && chosen == jpeg;
}
