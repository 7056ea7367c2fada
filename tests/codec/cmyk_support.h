// The reference for CMYK conversion in the tests: lcms2 itself, called here directly on the
// standard SWOP profile or a given one, never through the codec layer.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace codeclibs_test {

inline std::vector<std::uint8_t> StandardCmykProfileBytes() {
  std::ifstream in("/usr/share/color/icc/ghostscript/default_cmyk.icc", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another CMYK press profile of the same package, whose colours differ from the standard one's.
inline std::vector<std::uint8_t> OtherCmykProfileBytes() {
  std::ifstream in("/usr/share/color/icc/ghostscript/ps_cmyk.icc", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 8-bit CMYK pixels (0 = no ink, or 255 = no ink when `inverted`) as 0xFFRRGGBB through
// `profile` into sRGB, relative colorimetric with black point compensation.
inline std::vector<std::uint32_t> ManagedCmyk(const std::vector<std::uint8_t>& profile,
                                              const std::vector<std::uint8_t>& cmyk, bool inverted) {
  cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE out = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(in, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, out, TYPE_RGB_8,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
  std::vector<std::uint8_t> rgb(cmyk.size() / 4 * 3);
  if (transform != nullptr) cmsDoTransform(transform, cmyk.data(), rgb.data(), static_cast<cmsUInt32Number>(cmyk.size() / 4));
  std::vector<std::uint32_t> argb;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    argb.push_back(0xFF000000u | std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  if (transform != nullptr) cmsDeleteTransform(transform);
  if (in != nullptr) cmsCloseProfile(in);
  cmsCloseProfile(out);
  return argb;
}

// CIE76 colour difference of two 0xRRGGBB sRGB colours.
inline double DeltaE(std::uint32_t a, std::uint32_t b) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  const std::uint8_t rgb[6] = {static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a),
                               static_cast<std::uint8_t>(b >> 16), static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b)};
  cmsCIELab out[2];
  cmsDoTransform(transform, rgb, out, 2);
  cmsDeleteTransform(transform);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return cmsDeltaE(&out[0], &out[1]);
}

}  // namespace codeclibs_test
