#include "platform/codec/cmyk_to_srgb.h"

#include <lcms2.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>

namespace codec {

namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The standard profile's bytes, read once per process.
const std::vector<std::uint8_t>& StandardCmykProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(kStandardCmykProfilePath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// `icc` opened as a CMYK profile, or null when it is empty, damaged or for another colour space.
Profile OpenCmyk(const std::vector<std::uint8_t>& icc) {
  if (icc.empty() || icc.size() > 0x7FFFFFFFu) return nullptr;
  Profile profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (profile && cmsGetColorSpace(profile.get()) != cmsSigCmykData) profile.reset();
  return profile;
}

cmsUInt32Number InputFormat(const CmykToSrgb::Source& source) {
  return COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | BYTES_SH(source.bits == 16 ? 2 : 1) |
         EXTRA_SH(source.alpha ? 1 : 0) | FLAVOR_SH(source.inverted ? 1 : 0);
}

// A transform from `source` samples through `icc`, or the standard profile when `icc` is no
// usable CMYK profile. Made without lcms2's one-pixel cache, the only state a conversion
// changes, so one transform serves several threads at once.
CmykToSrgb::Transform MakeTransform(const std::vector<std::uint8_t>& icc, const CmykToSrgb::Source& source) {
  Profile input = OpenCmyk(icc);
  if (!input) input = OpenCmyk(StandardCmykProfile());
  if (!input) return nullptr;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // Relative colorimetric with black point compensation: the usual choice for pictures leaving
  // a press profile for the screen, keeping the paper white white and the darkest ink black.
  const cmsUInt32Number flags =
      cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE | (source.alpha ? cmsFLAGS_COPY_ALPHA : 0);
  cmsHTRANSFORM transform = cmsCreateTransform(input.get(), InputFormat(source), srgb.get(),
                                               source.alpha ? TYPE_BGRA_8 : TYPE_BGR_8,
                                               INTENT_RELATIVE_COLORIMETRIC, flags);
  if (transform == nullptr) return nullptr;
  return CmykToSrgb::Transform(transform, [](void* t) { cmsDeleteTransform(t); });
}

// The transforms made last, by the profile bytes they were asked for and the sample layout.
struct CachedTransform {
  std::vector<std::uint8_t> icc;
  cmsUInt32Number format = 0;
  CmykToSrgb::Transform transform;
};
constexpr std::size_t kCachedTransforms = 4;

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}
std::deque<CachedTransform>& Cache() {  // guarded by CacheMutex(), newest first
  static std::deque<CachedTransform> cache;
  return cache;
}

}  // namespace

std::unique_ptr<CmykToSrgb> CmykToSrgb::Create(const std::vector<std::uint8_t>& icc, const Source& source) {
  const cmsUInt32Number format = InputFormat(source);
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    for (const CachedTransform& cached : Cache()) {
      if (cached.format == format && cached.icc == icc) {
        return std::unique_ptr<CmykToSrgb>(new (std::nothrow) CmykToSrgb(cached.transform));
      }
    }
  }
  Transform transform = MakeTransform(icc, source);
  if (!transform) return nullptr;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    Cache().push_front({icc, format, transform});
    if (Cache().size() > kCachedTransforms) Cache().pop_back();
  }
  return std::unique_ptr<CmykToSrgb>(new (std::nothrow) CmykToSrgb(std::move(transform)));
}

void CmykToSrgb::Convert(const void* in, std::uint8_t* out, int count) const {
  if (count > 0) cmsDoTransform(transform_.get(), in, out, static_cast<cmsUInt32Number>(count));
}

const std::vector<std::uint8_t>& SrgbProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> saved;
    Profile srgb(cmsCreate_sRGBProfile());
    cmsUInt32Number size = 0;
    if (!srgb || !cmsSaveProfileToMem(srgb.get(), nullptr, &size) || size == 0) return saved;
    saved.resize(size);
    if (!cmsSaveProfileToMem(srgb.get(), saved.data(), &size)) saved.clear();
    return saved;
  }();
  return bytes;
}

void NaiveCmykRowToBgr(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* bgr) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
    const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
    const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

}  // namespace codec
