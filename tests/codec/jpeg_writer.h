// JPEG files written for the tests with libjpeg itself: a two-colour picture in the kind of
// file a recipe names (colour space as given and as stored, sampling, progressive scans,
// restart markers, extra markers after the header), or any picture row by row.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "codec/codeclibs_support.h"

namespace codeclibs_test {

struct JpegRecipe {
  J_COLOR_SPACE input = JCS_RGB;   // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  J_COLOR_SPACE stored = JCS_YCbCr;
  bool progressive = false;
  int quality = 90;
  int h_sampling = 2, v_sampling = 2;
  int restart_blocks = 0;  // a restart marker after every so many MCUs (0: none)
  bool scan_per_component = false;  // sequential, one scan for each colour component
  std::vector<jpeg_scan_info> script;  // the scans, when given (else libjpeg's for the mode)
  bool arithmetic = false;          // arithmetic coding instead of Huffman
  std::vector<std::pair<int, Bytes>> markers;  // written right after the header
};

// The kinds of file the tests write, each a change to the 4:2:0 baseline default.
inline JpegRecipe Recipe(J_COLOR_SPACE input, J_COLOR_SPACE stored, int sampling, bool progressive = false) {
  JpegRecipe recipe;
  recipe.input = input;
  recipe.stored = stored;
  recipe.h_sampling = recipe.v_sampling = sampling;
  recipe.progressive = progressive;
  return recipe;
}
inline const JpegRecipe kProgressive = Recipe(JCS_RGB, JCS_YCbCr, 2, true);
inline const JpegRecipe kGrey = Recipe(JCS_GRAYSCALE, JCS_GRAYSCALE, 1);
inline const JpegRecipe kCmyk = Recipe(JCS_CMYK, JCS_CMYK, 1);
inline const JpegRecipe kYcck = Recipe(JCS_CMYK, JCS_YCCK, 2);

// A `width` x `height` picture written with libjpeg as `recipe` says, row y's samples (width x
// the input colour space's components) made by `row(y, samples)`.
inline Bytes WriteJpegRows(const JpegRecipe& recipe, int components, int width, int height,
                           const std::function<void(int, std::uint8_t*)>& row_of) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = recipe.input;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, recipe.stored);
  jpeg_set_quality(&cinfo, recipe.quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = recipe.h_sampling;
  cinfo.comp_info[0].v_samp_factor = recipe.v_sampling;
  if (recipe.progressive) jpeg_simple_progression(&cinfo);
  jpeg_scan_info scans[MAX_COMPONENTS];
  if (recipe.scan_per_component) {
    for (int c = 0; c < cinfo.num_components; ++c) scans[c] = jpeg_scan_info{1, {c}, 0, 63, 0, 0};
    cinfo.scan_info = scans;
    cinfo.num_scans = cinfo.num_components;
  }
  if (!recipe.script.empty()) {
    cinfo.scan_info = recipe.script.data();
    cinfo.num_scans = static_cast<int>(recipe.script.size());
  }
  cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
  cinfo.restart_interval = static_cast<unsigned>(recipe.restart_blocks);
  jpeg_start_compress(&cinfo, TRUE);
  for (const auto& [code, body] : recipe.markers) jpeg_write_marker(&cinfo, code, body.data(), body.size());
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    row_of(static_cast<int>(cinfo.next_scanline), row.data());
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// A 48x32 picture: left half one colour, right half another, written with libjpeg as `recipe`
// says. Colours are RGB (or one grey, or CMYK in Adobe's inverted form).
inline Bytes WriteJpeg(const JpegRecipe& recipe, const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right,
                int width = 48, int height = 32) {
  return WriteJpegRows(recipe, static_cast<int>(left.size()), width, height, [&](int, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
      const std::vector<std::uint8_t>& colour = x < width / 2 ? left : right;
      std::copy(colour.begin(), colour.end(), row + static_cast<std::size_t>(x) * colour.size());
    }
  });
}

// A textured picture (waves with a little noise) written as `recipe` says, so that every block
// holds detail and the chroma upsampling has something to carry across block edges; an EXIF
// block names `orientation` when it is not 1.
inline Bytes TexturedJpeg(JpegRecipe recipe, int width, int height, int orientation = 1) {
  if (orientation != 1) {
    Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
    const Bytes exif = TestExif(orientation);
    app1.insert(app1.end(), exif.begin(), exif.end());
    recipe.markers.push_back({JPEG_APP0 + 1, app1});
  }
  const int components = recipe.input == JCS_GRAYSCALE ? 1 : 3;
  return WriteJpegRows(recipe, components, width, height, [&](int y, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        const unsigned noise = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                                static_cast<unsigned>(c) * 83492791u) >> 27;
        const double wave = 60 * std::sin(x * 0.31 + c) + 40 * std::cos(y * 0.23 + x * 0.07 * c);
        row[x * components + c] = static_cast<std::uint8_t>(std::lround(std::clamp(120 + wave + noise, 0.0, 255.0)));
      }
    }
  });
}

}  // namespace codeclibs_test
