// CMYK pictures converted to sRGB through their colour profile with lcms2. Internal to the codec
// layer.
//
// A CMYK file says through its profile what its inks look like; converting without it (the
// naive 255 - ink) gives colours far off what any colour-managed program shows. A file without a
// usable CMYK profile is taken as SWOP, the standard that CMYK files without one are commonly
// meant for (the Artifex SWOP profile of Debian's libgs-common). The picture then carries
// lcms2's sRGB profile, never the CMYK one, which would be wrong for its RGB pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace codec {

// Where the standard CMYK profile is read from.
inline constexpr char kStandardCmykProfilePath[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

class CmykToSrgb {
 public:
  struct Source {
    int bits = 8;           // 8 or 16 bits per sample (16: in the host's byte order)
    bool inverted = false;  // 0 means full ink, as Adobe's CMYK JPEG files store it
    bool alpha = false;     // a fifth sample, unassociated alpha, follows the four inks
  };

  // A conversion from `source` samples through `icc` when that is a CMYK profile lcms2 can use,
  // else through the standard CMYK profile. Null when neither can be used (the standard profile
  // missing) or lcms2 runs out of memory.
  static std::unique_ptr<CmykToSrgb> Create(const std::vector<std::uint8_t>& icc, const Source& source);

  // Converts `count` pixels of interleaved samples at `in` into `out`: B, G, R bytes, or B, G,
  // R, A with alpha. Safe to call from several threads at once.
  void Convert(const void* in, std::uint8_t* out, int count) const;

  // lcms2's transform (cmsHTRANSFORM). Making one costs tens of milliseconds, about as long as
  // decoding a small picture, so the last few are kept for the next pictures with the same
  // profile and sample layout.
  using Transform = std::shared_ptr<void>;

 private:
  explicit CmykToSrgb(Transform transform) : transform_(std::move(transform)) {}
  Transform transform_;
};

// The sRGB profile a picture converted from CMYK carries: lcms2's own sRGB, as ICC bytes. Empty
// when lcms2 cannot make it.
const std::vector<std::uint8_t>& SrgbProfile();

// Naive conversion, for when no profile at all can be had: each colour is (255 - ink) scaled by
// (255 - black), 8-bit samples only.
void NaiveCmykRowToBgr(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* bgr);

}  // namespace codec
